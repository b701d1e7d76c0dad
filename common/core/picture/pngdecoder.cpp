// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/picture/picturedecoders.h"

bool DecodePng(std::span<const std::uint8_t>, const std::string& name, DecodedPicture&, CErrorInfo& error) {
    error.SetError(0, Msg::PictureUnsupported, name);
    return false;
}
