// The genealogy application's show selection panel `consetshow2`: the
// viewer's panel consetshow without the colour chooser, whose Open button
// uses the application's file picker (getfileX). No screen of the viewer
// creates it.
#pragma once

#include <QWidget>

#include <string>

#include "player/consetshow.h"
#include "playback/showset_access.h"

namespace orv::player {

class frmShow;

class consetshow2 : public consetshow {
  Q_OBJECT

 public:
  consetshow2(frmShow* window, playback::ShowSetAccess* showset, QWidget* parent);

 protected:
  std::string AskForShowSet() override;
};

}  // namespace orv::player
