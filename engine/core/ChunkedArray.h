#pragma once
// An array of plain records (a document's drawing commands, its placed bands,
// the spans of its texts) that grows by chunks of 2^Shift records and never
// moves what it holds. A long report adds millions of records: a vector would
// copy them all each time it grew, and a deque asks the heap for a block of
// half a kilobyte every twenty records and divides on every index.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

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
        , m_slabs(std::exchange(other.m_slabs, {}))
        , m_size(std::exchange(other.m_size, 0))
    {}
    ChunkedArray& operator=(ChunkedArray&& other) noexcept
    {
        m_chunks.swap(other.m_chunks);
        m_slabs.swap(other.m_slabs);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~ChunkedArray()
    {
        for (size_t c = 0; c < std::min(m_chunks.size(), kHeapChunks); ++c)
            ::operator delete(m_chunks[c]);
        for (void* slab : m_slabs)
            releaseSlab(slab);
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
    static constexpr size_t kChunkBytes = sizeof(T) * kPerChunk;
    // The first chunks come from the heap, which a short document mostly
    // finds freed by the queries before it. A long one takes the rest in slabs
    // mapped on huge-page boundaries: the kernel hands out its fresh memory
    // two megabytes at a time, where page by page it takes a fault, a zeroing
    // and its bookkeeping for every 4 KiB.
    static constexpr size_t kHeapChunks = (size_t(32) << 20) / kChunkBytes;
    static constexpr size_t kHugePage = size_t(2) << 20;
    static constexpr size_t kSlabBytes = 4 * kHugePage;
    static constexpr size_t kChunksPerSlab = kSlabBytes / kChunkBytes;
    static_assert(kChunksPerSlab > 0);

    void reserveChunks(size_t count)
    {
        m_chunks.reserve(count);
        while (m_chunks.size() < count) {
            if (m_chunks.size() < kHeapChunks) {
                m_chunks.push_back(static_cast<T*>(::operator new(kChunkBytes)));
                continue;
            }
            const size_t inSlab = (m_chunks.size() - kHeapChunks) % kChunksPerSlab;
            if (inSlab == 0)
                addSlab();
            m_chunks.push_back(
                static_cast<T*>(static_cast<void*>(static_cast<char*>(m_slabs.back()) + inSlab * kChunkBytes)));
        }
    }

    void addSlab()
    {
        m_slabs.reserve(m_slabs.size() + 1);
        void* slab = nullptr;
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
        // Mapped a huge page longer, to start on a huge-page boundary.
        char* raw = static_cast<char*>(
            mmap(nullptr, kSlabBytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const size_t misaligned = reinterpret_cast<quintptr>(raw) & (kHugePage - 1);
        const size_t lead = misaligned ? kHugePage - misaligned : 0;
        char* at = raw + lead;
        if (lead)
            munmap(raw, lead);
        munmap(at + kSlabBytes, kHugePage - lead);
        madvise(at, kSlabBytes, MADV_HUGEPAGE);
        slab = at;
#else
        slab = ::operator new(kSlabBytes);
#endif
        m_slabs.push_back(slab);
    }

    static void releaseSlab(void* slab)
    {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
        munmap(slab, kSlabBytes);
#else
        ::operator delete(slab);
#endif
    }

    std::vector<T*> m_chunks;
    std::vector<void*> m_slabs;  // the chunks past kHeapChunks, kChunksPerSlab to a slab
    size_t m_size = 0;
};

}  // namespace zcore
