#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A broken property: print what broke with the values involved and abort, so
// libFuzzer saves the input that led here.
#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n  ", #condition, __FILE__,          \
                         __LINE__);                                                                \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fputc('\n', stderr);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// For messages: a QString as printable UTF-8.
#define FUZZ_Q(s) qUtf8Printable(s)

// Reads numbers and texts off the front of a fuzz input. Past the end every
// read gives zeros or an empty text, so any input is a valid script.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }

    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    std::uint32_t Word() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return v;
    }

    // A length-prefixed run of bytes (one length byte, so at most 255).
    QByteArray Bytes() {
        const std::size_t n = Byte();
        return Take(n);
    }

    // Everything not read yet.
    QByteArray Rest() { return Take(size_ - std::min(pos_, size_)); }

private:
    QByteArray Take(std::size_t n) {
        n = std::min(n, size_ - std::min(pos_, size_));
        QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(n));
        pos_ += n;
        return out;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The input as text the way a user or a file hands it over: UTF-8, with
// invalid sequences becoming replacement characters.
inline QString FuzzText(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The Qt application that widget targets need, on the offscreen platform, made
// once for the whole run. Its arguments are its own, so none of libFuzzer's
// reach Qt.
inline void FuzzStartApplication() {
    static int argc = 1;
    static char name[] = "kromlo-fuzz";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv); // lives as long as the process
}
