// JPEG pictures through libjpeg-turbo.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "host/host.h"

namespace host {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr info) {
  ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}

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
  // Nothing with a destructor lives between setjmp and the decoder's end.
  std::vector<unsigned char>* row = new std::vector<unsigned char>();
  if (setjmp(manager.jump) != 0) {
    jpeg_destroy_decompress(&info);
    delete row;
    error = std::string("not a readable JPEG picture (") + manager.message + ")";
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.Resize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  row->resize(static_cast<std::size_t>(info.output_width) * 3);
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

}  // namespace

bool LoadPictureFromMemory(const unsigned char* data, std::size_t size, Picture& out,
                           std::string& error) {
  return Decode(data, size, out, error);
}

bool LoadPicture(const std::string& path, Picture& out, std::string& error) {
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
  return true;
}

}  // namespace host
