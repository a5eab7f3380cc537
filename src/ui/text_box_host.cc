/*
 * Keeps one process-wide pointer to the application's host; installing hands back the previous one
 * for restoring later.
 */
#include "ui/text_box_host.h"

namespace orv::ui {
namespace {

TextBoxHost* installed_host = nullptr;

}  // namespace

TextBoxHost* text_box_host() { return installed_host; }

TextBoxHost* install_text_box_host(TextBoxHost* host) {
  TextBoxHost* previous = installed_host;
  installed_host = host;
  return previous;
}

}  // namespace orv::ui
