#pragma once
// Working arrays for the numeric kernels, kept per thread from call to call.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kh {

// A working array of n values. The arrays of a thread are kept from call to call and handed
// out in stack order: fresh pages on every call would cost more than the work on 100,000 bars.
// Contents are left over from earlier calls: every user writes before it reads.
template <class T>
class Scratch {
public:
    explicit Scratch(int64_t n) : m_n(size_t(n))
    {
        Pool& p = ThePool();
        if (p.used == p.arrays.size())
            p.arrays.push_back(std::make_unique<std::vector<T>>());
        std::vector<T>& v = *p.arrays[p.used];
        if (v.size() < m_n)
            v.resize(m_n);
        m_v = &v;
        m_data = v.data();
        ++p.used;
    }
    ~Scratch()
    {
        Pool& p = ThePool();
        --p.used;
        if (m_v->capacity() * sizeof(T) > kKeptBytes)
            std::vector<T>().swap(*m_v);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    T* data() { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    T operator[](size_t i) const { return m_data[i]; }
    operator std::span<const T>() const { return {m_data, m_n}; }
    operator std::span<T>() { return {m_data, m_n}; }

private:
    static constexpr size_t kKeptBytes = size_t(16) << 20;
    struct Pool {
        std::vector<std::unique_ptr<std::vector<T>>> arrays;
        size_t used = 0;
    };
    static Pool& ThePool()
    {
        thread_local Pool pool;
        return pool;
    }
    size_t m_n;
    std::vector<T>* m_v = nullptr;
    T* m_data = nullptr;  // held apart, so a loop need not read it again after every store
};

} // namespace kh
