// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/jpegfixture.h"

#include <cstdlib>

std::vector<std::uint8_t> MakeJpeg(int width, int height, int components, J_COLOR_SPACE space,
                                   const std::vector<std::uint8_t>& pixels, int quality, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest makes libjpeg allocate and grow `buffer` itself and report its final length in
    // `size`. Both are only valid after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // This must come after in_color_space is set, because the defaults (the JPEG colour space and
    // the component setup) are chosen from it.
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantization tables to baseline values, so low qualities still give
    // baseline-compatible tables.
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) {
        jpeg_simple_progression(&cinfo);
    }
    jpeg_start_compress(&cinfo, TRUE);
    const auto rowSize = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        // `pixels` must hold height * rowSize bytes. For example, width 3 with 3 components gives
        // rowSize 9, so scanline 2 starts at byte 18. The const_cast is there only because
        // JSAMPROW is a non-const pointer.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + cinfo.next_scanline * rowSize);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    // The buffer was allocated by libjpeg's memory destination, so it is released with free once
    // its bytes are copied into `out`.
    std::free(buffer);
    return out;
}
