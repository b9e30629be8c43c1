// The two pictures compiled into the program, as JPEG file bytes.
#pragma once

namespace assets {
extern const unsigned char kTitlePictureJpeg[];      // 600 x 480 title picture, JPEG file bytes
extern const unsigned long kTitlePictureJpegSize;
extern const unsigned char kEnglishTitlePictureJpeg[];  // the same with its key help in English
extern const unsigned long kEnglishTitlePictureJpegSize;
extern const unsigned char kSoundSelectorJpeg[];     // 201 x 33 music selector picture, JPEG bytes
extern const unsigned long kSoundSelectorJpegSize;
}
