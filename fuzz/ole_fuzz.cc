// link: orv_ole
// Feeds arbitrary bytes to the general-field decoder and to the picture and
// metafile readers it uses; any overread, overflow or UB is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ole/metafile.h"
#include "platform/ole/ole_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  orv::ole::OleObject object;
  (void)orv::ole::DecodeGeneralField(bytes, &object);
  int w = 0, h = 0;
  if (object.content == orv::ole::Content::kPicture)
    (void)orv::ole::ImageFileSize(object.picture, &w, &h);
  std::string picture;
  (void)orv::ole::BitmapFileFromMetafile(bytes, &picture);
  (void)orv::ole::BitmapFileFromDib(bytes, &picture);
  (void)orv::ole::ImageFileSize(bytes, &w, &h);
  orv::ole::WmfDrawing drawing;
  (void)orv::ole::ParseWmf(bytes, &drawing);
  (void)orv::ole::ParseEmf(bytes, &drawing);
  return 0;
}
