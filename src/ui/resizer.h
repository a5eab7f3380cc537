// The proportional layout resizer `resizable`.
//
// It records, once, each control's position, size and font size relative to
// the window's size at that moment, and on every later adjustment sets them to
// the recorded values scaled by the window's present size. Controls opt out
// through marker properties (dynamic properties holding a bool):
//   Noresize true, Resizable / Resizeable false   size and font stay
//   NoReposition true    position stays, the far edges move as if it had moved
//   Noresizeh true       width stays          Noresizev true  height and font stay
//   NoResizeParent / NoRepositionParent true     its children are not resized / moved
//   rlNoFChange true     font size stays
// A control's kind (its "base class": Label, Textbox, Commandbutton ...) comes
// from its Qt class, or from a dynamic property "baseclass".
#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace orv::ui {

// Dynamic property that marks the object the localization toolkit adds to a
// translated window; the resizer never moves it.
inline constexpr const char* kLocalizerObjectProperty = "orvLocalizerObject";

// The kind of a control as the resize and reposition lists name it.
QString ControlKind(const QWidget* w);

// A marker's value when the control carries it as a logical value.
std::optional<bool> Marker(const QWidget* w, const char* name);

class resizable {
 public:
  static constexpr const char* kDefaultResizeList =
      "Optionbutton Commandbutton Combobox Checkbox Listbox Form Grid Textbox Label Shape Editbox "
      "Olecontrol Pageframe Image Spinner Container Oleboundcontrol Column Optiongroup "
      "Commandgroup "
      "Line Page";
  static constexpr const char* kDefaultRepositionList =
      "Optionbutton Commandbutton Combobox Checkbox Listbox Form Grid Textbox Label Shape Editbox "
      "Oleboundcontrol Pageframe Image Spinner Container Olecontrol Optiongroup Commandgroup Line "
      "Option";

  // One recorded control (a row of acontrolstats).
  struct Row {
    std::optional<double> top, left;      // in the container's coordinates
    std::optional<double> height, width;  // / initial form height, width
    std::optional<double> fontsize;       // / initial form height
    QString path;                         // form.container.name
    std::vector<double> columns;          // a grid's column widths / initial form width
  };

  // The resizer's creation, with the window at its designed size. Off (for
  // good) when `old_type` is false and the window relies on its own anchoring
  // (`anchored`, the form's rl7); the window's minimum size, if unset, then
  // becomes its present size.
  void Init(QWidget* form, bool anchored, bool old_type);

  // Records (the first time) and adjusts every control of the window.
  void adjustcontrols();
  void loopthroughcontrols(const QString& task);
  // Slot of a control, found by its full path name; 0 when it has none.
  int findobjectinfo(const QWidget* control) const;
  // Adjusts the controls of one container (a container, page frame or grid)
  // to the container's present size, then records them, and the container,
  // anew against the window's present size.
  void adjustcontainer(QWidget* container);
  // Records one control anew from its present top, left, size and font.
  void updateobjectinfo(QWidget* control);
  void mstoreobjectpos(QWidget* control);
  // Forgets every record: the next adjustment records again, against the
  // window's present size.
  void reset();
  // Adapts the window to the screen-width class it runs in (1 = 640, 2 = 800,
  // 3 = 1024, 4 = 1280 pixels) from the class it was designed for, then
  // adjusts the controls. `screen_width` 0 takes the window's screen.
  void adjust_to_resolution(int screen_width = 0);
  // The screen-width class of a screen `width` pixels wide.
  static int ResolutionClass(int width);
  // Whether the system uses large fonts (the 8-point "MS Sans Serif" does
  // not measure 13, 2, 5 and 11); tests may replace it.
  std::function<bool()> large_system_fonts;

  bool initialresize = true;
  double initialformheight = 0, initialformwidth = 0;
  QString resizelist = kDefaultResizeList;
  QString repositionlist = kDefaultRepositionList;
  int lnpos = 0;
  bool lchangefont = true;
  double widthmultiplier = 1, heightmultiplier = 1;
  int form_defaultresolution = 1;
  bool rldisabled = false;
  int rnresizemode = 0;
  std::vector<Row> acontrolstats = std::vector<Row>(1);  // slot n is row n; row 0 unused
  // Limits of an edit box's scaled font; 0: no limit.
  int min_edit_font = 0, max_edit_font = 0;
  // No scaled font gets smaller than this (the application's minimum font
  // size); 0: no floor.
  int min_font = 0;

 private:
  void checkcontrol(QWidget* c, const QString& task, bool notresize, bool noresizeparent,
                    bool norepositionparent);
  void addtoarray(QWidget* c);
  void setsize(QWidget* c, int npos);
  void setposition(QWidget* c, int npos);
  bool off() const { return rldisabled; }
  // The slot recorded for `c`: `npos` when its row names `c`, else the row
  // found by its path (the order of the controls changed since recording).
  int SlotOf(const QWidget* c, int npos) const;
  QString PathOf(const QWidget* c) const;

  QPointer<QWidget> form_;
};

// The controls of a container in the resizer's order: its child widgets in
// creation order, for a page frame the pages' controls page by page.
std::vector<QWidget*> ControlsOf(QWidget* container);

}  // namespace orv::ui
