#pragma once

#include <cmath>
#include <cstdint>

// GCC's and Clang's 128-bit integers, which MinGW-w64 has too; __extension__ keeps -Wpedantic quiet about them.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// A signed integer of 256 bits (two's complement in four 64-bit limbs) with what exact sums of squares and products
// of a recording need. Squares of elapsed device times summed over a full store, times the sample count, can exceed
// the 127 bits of a 128-bit integer when the device clock jumps across its whole range; here they cannot overflow.
class Int256 {
public:
    constexpr Int256() = default;
    // Sign-extended; implicit, since widening never loses a value.
    constexpr Int256(Int128 value)
        : m_limbs{std::uint64_t(value), std::uint64_t(value >> 64), value < 0 ? ~std::uint64_t(0) : 0,
                  value < 0 ? ~std::uint64_t(0) : 0} {}

    static Int256 product(Int128 a, Int128 b) {
        const Int256 magnitude = unsignedProduct(magnitudeOf(a), magnitudeOf(b));
        return (a < 0) != (b < 0) ? -magnitude : magnitude;
    }

    bool isNegative() const { return m_limbs[3] >> 63; }
    bool isZero() const { return (m_limbs[0] | m_limbs[1] | m_limbs[2] | m_limbs[3]) == 0; }

    Int256 &operator+=(const Int256 &other) {
        UInt128 carry = 0;
        for (int i = 0; i < 4; ++i) {
            carry += (UInt128)m_limbs[i] + other.m_limbs[i];
            m_limbs[i] = std::uint64_t(carry);
            carry >>= 64;
        }
        return *this;
    }
    friend Int256 operator+(Int256 a, const Int256 &b) { return a += b; }
    Int256 operator-() const {
        Int256 inverted;
        for (int i = 0; i < 4; ++i)
            inverted.m_limbs[i] = ~m_limbs[i];
        return inverted += Int256(1);
    }
    friend Int256 operator-(const Int256 &a, const Int256 &b) { return a + -b; }

    // This times a factor that is not negative.
    Int256 times(std::uint64_t factor) const {
        const Int256 magnitude = isNegative() ? -*this : *this;
        Int256 result;
        UInt128 carry = 0;
        for (int i = 0; i < 4; ++i) {
            carry += (UInt128)magnitude.m_limbs[i] * factor;
            result.m_limbs[i] = std::uint64_t(carry);
            carry >>= 64;
        }
        return isNegative() ? -result : result;
    }

    // The nearest double, give or take one unit in the last place: the top 128 bits are converted, and what lies
    // below them is less than 2^-64 of the value.
    double toDouble() const {
        if (isNegative())
            return -(-*this).toDouble();
        int top = 3;
        while (top > 0 && m_limbs[top] == 0)
            --top;
        if (top == 0)
            return double(m_limbs[0]);
        const UInt128 high = ((UInt128)m_limbs[top] << 64) | m_limbs[top - 1];
        return std::ldexp(double(high), 64 * (top - 1));
    }

private:
    static UInt128 magnitudeOf(Int128 value) {
        // Through the unsigned type, so that the most negative value has its magnitude too.
        return value < 0 ? ~(UInt128)value + 1 : (UInt128)value;
    }

    static Int256 unsignedProduct(UInt128 a, UInt128 b) {
        const std::uint64_t a0 = std::uint64_t(a), a1 = std::uint64_t(a >> 64);
        const std::uint64_t b0 = std::uint64_t(b), b1 = std::uint64_t(b >> 64);
        const UInt128 low = (UInt128)a0 * b0;
        const UInt128 middle1 = (UInt128)a0 * b1;
        const UInt128 middle2 = (UInt128)a1 * b0;
        const UInt128 high = (UInt128)a1 * b1;
        Int256 result;
        result.m_limbs[0] = std::uint64_t(low);
        UInt128 column = (low >> 64) + std::uint64_t(middle1) + std::uint64_t(middle2);
        result.m_limbs[1] = std::uint64_t(column);
        column = (column >> 64) + (middle1 >> 64) + (middle2 >> 64) + std::uint64_t(high);
        result.m_limbs[2] = std::uint64_t(column);
        result.m_limbs[3] = std::uint64_t((column >> 64) + (high >> 64));
        return result;
    }

    // Least significant first.
    std::uint64_t m_limbs[4]{};
};
