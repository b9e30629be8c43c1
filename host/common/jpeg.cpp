// JPEG pictures through libjpeg-turbo.
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <jpeglib.h>

#include "host/host.h"

namespace host {

namespace {

// No picture the game draws comes near this; a header asking for more is refused before
// anything is allocated for it.
constexpr unsigned kMaxPictureSide = 4096;
// A progressive picture is decoded once per scan over its whole area. The game's pictures have one
// scan (an ordinary progressive encoder makes about ten); a file of thousands would keep the
// window frozen for seconds. Refused past either bound: scans, or scans times pixels.
constexpr int kMaxScans = 100;
constexpr long long kMaxScanPixels = 256LL << 20;  // 16 scans of the largest picture

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  const char* kind;  // what went wrong, for the caller's message
  jpeg_progress_mgr progress;
};

// Called by the decoder as it goes: stops a picture that asks for too much decoding.
void OnJpegProgress(j_common_ptr info) {
  if (info->is_decompressor == 0) return;
  j_decompress_ptr picture = reinterpret_cast<j_decompress_ptr>(info);
  const long long scans = picture->input_scan_number;
  const long long pixels =
      static_cast<long long>(picture->image_width) * static_cast<long long>(picture->image_height);
  if (scans <= kMaxScans && scans * pixels <= kMaxScanPixels) return;
  ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
  std::snprintf(manager->message, sizeof manager->message,
                "more than %lld scans of %u x %u pixels; at most %d scans and %lld scan pixels",
                scans - 1, picture->image_width, picture->image_height, kMaxScans,
                kMaxScanPixels);
  manager->kind = "picture too costly to decode";
  std::longjmp(manager->jump, 1);
}

void OnJpegError(j_common_ptr info) {
  ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  manager->kind = "not a readable JPEG picture";
  std::longjmp(manager->jump, 1);
}

// Level -1 is a warning: the decoder found damaged or missing data and would go on with made-up
// pixels (a cut file is drawn as a grey block). Such a picture is refused. Other levels are
// trace messages.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level != -1) return;
  ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  manager->kind = "damaged JPEG picture";
  std::longjmp(manager->jump, 1);
}

// Decodes into `out`; the error text (without a file name) on failure.
bool Decode(const unsigned char* data, std::size_t size, Picture& out, std::string& error) {
  if (data == nullptr || size == 0) {
    error = "not a JPEG picture (empty)";
    return false;
  }
  jpeg_decompress_struct info;
  ErrorManager manager;
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = OnJpegError;
  manager.base.emit_message = OnJpegMessage;
  manager.message[0] = '\0';
  manager.kind = "";
  // Nothing with a destructor lives between setjmp and the decoder's end.
  std::vector<unsigned char>* row = new std::vector<unsigned char>();
  if (setjmp(manager.jump) != 0) {
    jpeg_destroy_decompress(&info);
    delete row;
    error = std::string(manager.kind) + " (" + manager.message + ")";
    return false;
  }
  jpeg_create_decompress(&info);
  manager.progress = jpeg_progress_mgr{};
  manager.progress.progress_monitor = OnJpegProgress;
  info.progress = &manager.progress;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (info.image_width > kMaxPictureSide || info.image_height > kMaxPictureSide) {
    std::snprintf(manager.message, sizeof manager.message, "%u x %u pixels, at most %u a side",
                  info.image_width, info.image_height, kMaxPictureSide);
    manager.kind = "picture too large";
    std::longjmp(manager.jump, 1);
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  bool sized = true;
  try {
    out.Resize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    row->resize(static_cast<std::size_t>(info.output_width) * 3);
  } catch (const std::bad_alloc&) {
    sized = false;
  }
  if (!sized) {
    std::snprintf(manager.message, sizeof manager.message, "%u x %u pixels", info.output_width,
                  info.output_height);
    manager.kind = "not enough memory for the picture";
    std::longjmp(manager.jump, 1);
  }
  while (info.output_scanline < info.output_height) {
    const int y = static_cast<int>(info.output_scanline);
    unsigned char* line = row->data();
    jpeg_read_scanlines(&info, &line, 1);
    Colour* target = out.Row(y);
    for (unsigned x = 0; x < info.output_width; ++x) {
      target[x] = Rgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  delete row;
  return true;
}

struct StandIn {
  const unsigned char* original = nullptr;
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};
constexpr int kMaxStandIns = 4;
StandIn g_standIns[kMaxStandIns];
std::string g_standInFolder;

}  // namespace

void SetPictureStandIn(const unsigned char* original, const unsigned char* standIn,
                       std::size_t standInSize) {
  StandIn* free = nullptr;
  for (StandIn& entry : g_standIns) {
    if (entry.original == original) {
      free = &entry;
      break;
    }
    if (free == nullptr && entry.original == nullptr) free = &entry;
  }
  if (free == nullptr) return;
  *free = standIn == nullptr ? StandIn{} : StandIn{original, standIn, standInSize};
}

bool LoadPictureFromMemory(const unsigned char* data, std::size_t size, Picture& out,
                           std::string& error) {
  for (const StandIn& entry : g_standIns) {
    if (entry.original != nullptr && entry.original == data) {
      return Decode(entry.data, entry.size, out, error);
    }
  }
  return Decode(data, size, out, error);
}

void SetPictureFolderStandIn(const std::string& folder) { g_standInFolder = folder; }

bool LoadPicture(const std::string& gamePath, Picture& out, std::string& error) {
  std::string path = gamePath;
  if (!g_standInFolder.empty() && FileExists(g_standInFolder + "/" + gamePath)) {
    path = g_standInFolder + "/" + gamePath;
  }
  std::vector<unsigned char> bytes;
  std::string readError;
  if (!ReadWholeFile(path, bytes, readError)) {
    error = readError;
    return false;
  }
  std::string why;
  if (!Decode(bytes.data(), bytes.size(), out, why)) {
    error = "\"" + path + "\": " + why;
    return false;
  }
  out.FindBackground();
  return true;
}

}  // namespace host
