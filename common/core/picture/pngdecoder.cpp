// SPDX-License-Identifier: GPL-3.0-or-later
// PNG pictures through libpng. libpng reports errors by longjmp to the point
// saved in png_jmpbuf; as for JPEG, every call into the library sits in a
// small function without C++ objects, and the state lives in a Job owned by
// the caller, so the jump skips no destructor.
#include "core/picture/picturedecoders.h"

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include <png.h>

namespace {

// Largest ancillary chunk libpng may allocate for (text, ICC profiles).
constexpr png_alloc_size_t kMaxChunkSize = 8u << 20;

struct Job {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;

    ~Job() {
        if (png != nullptr) {
            png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        }
    }
};

[[noreturn]] void Error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep out, png_size_t length) {
    auto* job = static_cast<Job*>(png_get_io_ptr(png));
    if (length > job->size - job->position) {
        png_error(png, "truncated");
    }
    std::memcpy(out, job->data + job->position, length);
    job->position += length;
}

// Reads the header and sets up the conversion to 8-bit blue-green-red(-alpha)
// or 8-bit grey: 16-bit channels cut to 8 bits, small depths and palettes
// expanded, a transparency chunk made an alpha channel.
bool ReadInfo(Job* job) {
    if (setjmp(png_jmpbuf(job->png)) != 0) {
        return false;
    }
    png_set_read_fn(job->png, job, ReadData);
    png_set_chunk_malloc_max(job->png, kMaxChunkSize);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // The fuzz build cannot see inside libpng; without its checksums, changed
    // bytes reach the code after them instead of stopping at the first chunk.
    png_set_crc_action(job->png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(job->png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_read_info(job->png, job->info);
    png_set_strip_16(job->png);
    png_set_packing(job->png);
    png_set_expand(job->png);
    png_set_bgr(job->png);
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    return true;
}

bool ReadRows(Job* job, png_bytepp rows) {
    if (setjmp(png_jmpbuf(job->png)) != 0) {
        return false;
    }
    png_read_image(job->png, rows);
    png_read_end(job->png, nullptr);
    return true;
}

// Colour channels times alpha over 255, rounded down.
void Premultiply(DecodedPicture& out) {
    for (std::uint32_t y = 0; y < out.height; ++y) {
        std::uint8_t* p = out.pixels.data() + static_cast<std::size_t>(y) * out.stride;
        for (std::uint32_t x = 0; x < out.width; ++x, p += 4) {
            unsigned alpha = p[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<std::uint8_t>(p[c] * alpha / 255);
            }
        }
    }
}

} // namespace

bool DecodePng(std::span<const std::uint8_t> bytes, const std::string& name, DecodedPicture& out,
               CErrorInfo& error) {
    auto job = std::make_unique<Job>();
    job->data = bytes.data();
    job->size = bytes.size();
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
    if (job->png == nullptr) {
        error.SetError(0, Msg::PicturePngInit);
        return false;
    }
    job->info = png_create_info_struct(job->png);
    if (job->info == nullptr) {
        error.SetError(0, Msg::PicturePngInfoInit);
        return false;
    }
    auto notPng = [&] {
        error.SetError(0, Msg::PictureNotPng, name);
        return false;
    };
    if (!ReadInfo(job.get())) {
        return notPng();
    }
    const png_uint_32 width = png_get_image_width(job->png, job->info);
    const png_uint_32 height = png_get_image_height(job->png, job->info);
    const int colorType = png_get_color_type(job->png, job->info);
    const unsigned bits = png_get_bit_depth(job->png, job->info) * png_get_channels(job->png, job->info);
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        error.SetError(0, Msg::PictureGreyAlpha);
        return false;
    }
    if (bits != 8 && bits != 24 && bits != 32) {
        return notPng();
    }
    out.width = width;
    out.height = height;
    out.bitsPerPixel = bits;
    out.hasAlpha = bits == 32;
    out.stride = PictureStride(width, height, bits);
    if (out.stride == 0) {
        error.SetError(0, Msg::PictureNoMemory);
        return false;
    }
    std::vector<png_bytep> rows;
    try {
        out.pixels.assign(out.stride * height, 0);
        rows.resize(height);
    } catch (const std::bad_alloc&) {
        error.SetError(0, Msg::PictureNoMemory);
        return false;
    }
    // libpng delivers rows top first; ours are bottom-up.
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = out.pixels.data() + static_cast<std::size_t>(height - 1 - y) * out.stride;
    }
    if (!ReadRows(job.get(), rows.data())) {
        return notPng();
    }
    if (bits == 8) {
        out.colors = GreyColorTable();
    } else if (out.hasAlpha) {
        Premultiply(out);
    }
    return true;
}
