// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG pictures through libjpeg. libjpeg reports fatal errors by calling
// error_exit, which must not return; we leave the library with longjmp back
// to the call that entered it. Each such call lives in a small function that
// holds no object with a destructor, and the decoder's state lives in a Job
// owned by the caller, so the jump skips no C++ clean-up.
#include "core/picture/picturedecoders.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// A progressive file can repeat scans without end; real pictures have a few dozen.
constexpr int kMaxScans = 1000;
// Working memory libjpeg may take besides the output rows (whole-image
// coefficient buffers of progressive files).
constexpr long kMaxDecoderMemory = 512L << 20;

struct ErrorManager {
    jpeg_error_mgr pub; // first, so that libjpeg's pointer is ours
    std::jmp_buf jump;
    bool truncated;
    int scans;
};

struct Job {
    jpeg_decompress_struct cinfo;
    ErrorManager err;

    Job() {
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&err, 0, sizeof err);
    }
    ~Job() { jpeg_destroy_decompress(&cinfo); }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Warnings and traces: nothing is printed. A file that ends early is decoded
// by libjpeg with grey filler; we count that as a failure, and stop a file
// with absurdly many scans.
void EmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0) {
        ++err->pub.num_warnings;
        if (err->pub.msg_code == JWRN_JPEG_EOF) {
            err->truncated = true;
        }
    } else if (err->pub.msg_code == JTRC_SOS && ++err->scans > kMaxScans) {
        std::longjmp(err->jump, 1);
    }
}

void OutputMessage(j_common_ptr) {}

bool ReadHeader(Job* job, const std::uint8_t* data, std::size_t size) {
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = ErrorExit;
    job->err.pub.emit_message = EmitMessage;
    job->err.pub.output_message = OutputMessage;
    if (setjmp(job->err.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&job->cinfo);
    job->cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&job->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&job->cinfo, TRUE);
    return true;
}

bool StartDecompress(Job* job) {
    if (setjmp(job->err.jump) != 0) {
        return false;
    }
    switch (job->cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        job->cinfo.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        job->cinfo.out_color_space = JCS_CMYK; // turned into BGR row by row
        break;
    default:
        job->cinfo.out_color_space = JCS_EXT_BGR;
        break;
    }
    jpeg_start_decompress(&job->cinfo);
    return true;
}

// Reads every scanline: rows go bottom-up into `pixels`; CMYK rows are read
// into `scratch` and converted.
bool ReadRows(Job* job, std::uint8_t* pixels, std::size_t stride, std::uint8_t* scratch) {
    if (setjmp(job->err.jump) != 0) {
        return false;
    }
    jpeg_decompress_struct* cinfo = &job->cinfo;
    const JDIMENSION width = cinfo->output_width;
    const JDIMENSION height = cinfo->output_height;
    // Adobe's CMYK files store the inks inverted.
    const bool inverted = cinfo->saw_Adobe_marker != 0;
    while (cinfo->output_scanline < height) {
        std::uint8_t* dst = pixels + static_cast<std::size_t>(height - 1 - cinfo->output_scanline) * stride;
        JSAMPROW row = scratch != nullptr ? scratch : dst;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            return false;
        }
        if (scratch != nullptr) {
            for (JDIMENSION x = 0; x < width; ++x) {
                const std::uint8_t* ink = scratch + 4 * static_cast<std::size_t>(x);
                unsigned k = inverted ? ink[3] : 255u - ink[3];
                for (int c = 0; c < 3; ++c) {
                    unsigned v = inverted ? ink[c] : 255u - ink[c];
                    // cyan gives red, magenta green, yellow blue; ours is BGR
                    dst[3 * static_cast<std::size_t>(x) + 2 - static_cast<std::size_t>(c)] =
                        static_cast<std::uint8_t>(v * k / 255);
                }
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

bool DecodeJpeg(std::span<const std::uint8_t> bytes, const std::string& name, DecodedPicture& out,
                CErrorInfo& error) {
    auto notJpeg = [&] {
        error.SetError(0, Msg::PictureNotJpeg, name);
        return false;
    };
    auto noMemory = [&] {
        error.SetError(0, Msg::PictureNoMemoryFor, name);
        return false;
    };
    auto job = std::make_unique<Job>();
    if (!ReadHeader(job.get(), bytes.data(), bytes.size())) {
        return notJpeg();
    }
    // Checked before decompression starts: starting allocates per image size.
    if (PictureStride(job->cinfo.image_width, job->cinfo.image_height, 32) == 0) {
        return noMemory();
    }
    if (!StartDecompress(job.get())) {
        return notJpeg();
    }
    const jpeg_decompress_struct& cinfo = job->cinfo;
    const bool grey = cinfo.output_components == 1;
    if (!grey && cinfo.output_components != 3 && cinfo.out_color_space != JCS_CMYK) {
        return notJpeg();
    }
    out.width = cinfo.output_width;
    out.height = cinfo.output_height;
    out.bitsPerPixel = grey ? 8 : 24;
    out.stride = PictureStride(out.width, out.height, out.bitsPerPixel);
    if (out.stride == 0) {
        return noMemory();
    }
    std::vector<std::uint8_t> scratch;
    try {
        out.pixels.assign(out.stride * out.height, 0);
        if (cinfo.out_color_space == JCS_CMYK) {
            scratch.resize(4 * static_cast<std::size_t>(out.width));
        }
    } catch (const std::bad_alloc&) {
        return noMemory();
    }
    if (!ReadRows(job.get(), out.pixels.data(), out.stride, scratch.empty() ? nullptr : scratch.data()) ||
        job->err.truncated) {
        return notJpeg();
    }
    if (grey) {
        out.colors = GreyColorTable();
    }
    return true;
}
