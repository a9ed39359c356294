#pragma once
// An array of plain records (a document's drawing commands, its placed bands,
// the spans of its texts) that grows by chunks of 2^Shift records and never
// moves what it holds. A long report adds millions of records: a vector would
// copy them all each time it grew, and a deque asks the heap for a block of
// half a kilobyte every twenty records and divides on every index.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace zcore {

template <class T, int Shift = 11>
class ChunkedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "records are written into raw chunks and released with them");

public:
    static constexpr size_t kPerChunk = size_t(1) << Shift;

    ChunkedArray() = default;
    ChunkedArray(const ChunkedArray&) = delete;
    ChunkedArray(ChunkedArray&& other) noexcept
        : m_chunks(std::exchange(other.m_chunks, {}))
        , m_size(std::exchange(other.m_size, 0))
    {}
    ChunkedArray& operator=(ChunkedArray&& other) noexcept
    {
        m_chunks.swap(other.m_chunks);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~ChunkedArray()
    {
        for (T* chunk : m_chunks)
            ::operator delete(chunk);
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return m_chunks[i >> Shift][i & (kPerChunk - 1)]; }
    const T& operator[](size_t i) const { return m_chunks[i >> Shift][i & (kPerChunk - 1)]; }
    T& front() { return (*this)[0]; }
    const T& front() const { return (*this)[0]; }
    T& back() { return (*this)[m_size - 1]; }
    const T& back() const { return (*this)[m_size - 1]; }

    void push_back(const T& value)
    {
        if (m_size == m_chunks.size() << Shift)
            reserveChunks(m_chunks.size() + 1);
        (*this)[m_size++] = value;
    }
    // Shrinking keeps the chunks for what comes next; new records are T{}.
    void resize(size_t n)
    {
        reserveChunks((n + kPerChunk - 1) >> Shift);
        for (size_t i = m_size; i < n; ++i)
            (*this)[i] = T{};
        m_size = n;
    }

    template <class A, class V>
    class Iterator {
    public:
        Iterator(A* array, size_t i)
            : m_array(array)
            , m_i(i)
        {}
        V& operator*() const { return (*m_array)[m_i]; }
        Iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_i != other.m_i; }

    private:
        A* m_array;
        size_t m_i;
    };
    Iterator<ChunkedArray, T> begin() { return {this, 0}; }
    Iterator<ChunkedArray, T> end() { return {this, m_size}; }
    Iterator<const ChunkedArray, const T> begin() const { return {this, 0}; }
    Iterator<const ChunkedArray, const T> end() const { return {this, m_size}; }

private:
    void reserveChunks(size_t count)
    {
        m_chunks.reserve(count);
        while (m_chunks.size() < count)
            m_chunks.push_back(static_cast<T*>(::operator new(sizeof(T) * kPerChunk)));
    }

    std::vector<T*> m_chunks;
    size_t m_size = 0;
};

}  // namespace zcore
