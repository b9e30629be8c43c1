// The pictures compiled into the program: the title's two as JPEG file bytes, the window's icon as
// plain pixels.
#pragma once

namespace assets {
extern const unsigned char kTitlePictureJpeg[];      // 600 x 480 title picture, JPEG file bytes
extern const unsigned long kTitlePictureJpegSize;
extern const unsigned char kEnglishTitlePictureJpeg[];  // the same with its key help in English
extern const unsigned long kEnglishTitlePictureJpegSize;
extern const unsigned char kSoundSelectorJpeg[];     // 201 x 33 music selector picture, JPEG bytes
extern const unsigned long kSoundSelectorJpegSize;
// The desktop icon (the ship over a tile of night sky), kWindowIconSize pixels square: 4 bytes a
// pixel, R G B A with the alpha not premultiplied, rows from the top.
constexpr int kWindowIconSize = 64;
extern const unsigned char kWindowIconRgba[];
extern const unsigned long kWindowIconRgbaSize;
}
