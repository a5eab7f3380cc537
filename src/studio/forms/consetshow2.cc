#include "studio/forms/consetshow2.h"

#include "platform/os/os.h"
#include "ui/file_picker.h"

namespace orv::player {

consetshow2::consetshow2(frmShow* window, playback::ShowSetAccess* showset, QWidget* parent)
    : consetshow(window, showset, parent, false) {}

std::string consetshow2::AskForShowSet() {
  ui::GetFileArgs args;
  args.extensions = "ssv";
  args.descriptions = "Slideshow";
  const std::string file = ui::getfileX(args);
  // The set is the folder of the chosen marker file.
  return os::FolderOf(file);
}

}  // namespace orv::player
