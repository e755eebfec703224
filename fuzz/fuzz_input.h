// Reads a fuzzer's bytes as a stream of small values; past the end every read gives zero, so
// that any input decodes to some sequence of calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool done() const { return m_offset >= m_size; }

    uint8_t byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }

    template <typename T>
    T value()
    {
        T v{};
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& b : bytes)
            b = byte();
        memcpy(&v, bytes, sizeof v);
        return v;
    }

    // A coordinate that lands near the interesting places more often than a raw 32-bit value:
    // small values, the gap markers and the ends of the range.
    int32_t coordinate()
    {
        switch (byte() % 8) {
        case 0: return value<int32_t>();
        case 1: return byte() % 2 ? -999999 : -999998;
        case 2: {
            static const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 1 << 26, -(1 << 26)};
            return extremes[byte() % 6];
        }
        default: return static_cast<int32_t>(value<int16_t>()) / 64;
        }
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};
