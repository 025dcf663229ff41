/*
 * Converts text between character codes with the C library's iconv, in 4096-byte output chunks
 * appended to the result. When iconv stops with E2BIG, the chunk is full and the loop calls it
 * again from where it stopped. The two functions differ only on a bad byte: convertWithIconv skips
 * it and goes on, while convertWhole stops and gives nothing. Both end with a call that has no
 * input, which writes out any shift sequence a stateful target code still needs.
 */
#include "platform/IconvText.h"

#include <cerrno>
#include <iconv.h>

namespace quibo::platform {

std::string convertWithIconv(const char* to, const char* from, std::string_view text)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    std::string result;
    std::string input(text);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        // Whatever iconv produced before it stopped is kept, whatever the reason it stopped.
        result.append(buffer, sizeof buffer - outLeft);
        if (rc != static_cast<std::size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        // EILSEQ (no character, or none in `to`) or EINVAL (cut short): drop
        // one byte and go on.
        ++in;
        --inLeft;
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    // A null input resets the conversion and writes any closing bytes into `buffer`.
    iconv(cd, nullptr, nullptr, &out, &outLeft);
    result.append(buffer, sizeof buffer - outLeft);
    iconv_close(cd);
    return result;
}

std::optional<std::string> convertWhole(const char* to, const char* from, std::string_view text)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string result;
    std::string input(text);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[4096];
    bool whole = true;
    while (whole && inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        result.append(buffer, sizeof buffer - outLeft);
        // Stops the loop at the first byte that cannot be converted. The output produced so far is
        // discarded below.
        whole = rc != static_cast<std::size_t>(-1) || errno == E2BIG;
    }
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &out, &outLeft);
    result.append(buffer, sizeof buffer - outLeft);
    iconv_close(cd);
    if (!whole) {
        return std::nullopt;
    }
    return result;
}

}  // namespace quibo::platform
