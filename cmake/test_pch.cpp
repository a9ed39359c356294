// Carries the precompiled Qt headers that every test reuses.
int main()
{
    return 0;
}
