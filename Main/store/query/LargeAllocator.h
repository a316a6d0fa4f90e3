#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <limits>
#include <new>

// For buffers of many megabytes that live for a moment, such as a million names being sorted: each
// is a mapping of its own that the system may back with 2 MB pages, so that it sets up a few dozen
// pages instead of thousands, and it goes back to the system when freed. Smaller buffers, and all
// of them under AddressSanitizer (which checks heap blocks only), come from the heap.
template <typename T> class LargeAllocator
{
public:
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = count * sizeof(T);
        if (!Mapped(bytes))
            return static_cast<T*>(::operator new(bytes));
        void* buffer = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (buffer == MAP_FAILED)
            throw std::bad_alloc();
        // Only a hint: without such pages the mapping works as any other.
        madvise(buffer, bytes, MADV_HUGEPAGE);
        return static_cast<T*>(buffer);
    }

    void deallocate(T* buffer, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (Mapped(bytes))
            munmap(buffer, bytes);
        else
            ::operator delete(buffer);
    }

    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }

private:
    static bool Mapped(std::size_t bytes)
    {
#if defined(__SANITIZE_ADDRESS__)
        (void)bytes;
        return false;
#else
        constexpr std::size_t kMappedFrom = std::size_t(4) << 20;
        return bytes >= kMappedFrom;
#endif
    }
};
