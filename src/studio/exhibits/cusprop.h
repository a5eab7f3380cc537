// The genealogy application's frame property holder `cusprop` (its show
// window's member `CusUtil`): loads one frame record and leaves in its own
// properties everything the player needs. Two modes:
//   show-set mode (rlshow true): the frames table `file_shw` of an exported
//     show set; every medium is named in the property string and nothing but
//     that string and three fields is read (the viewer reads these sets
//     through show::ShowSet and its decoder, show/frame_decoder.h, which
//     frame_decoder_test holds against this mode);
//   exhibit mode (rlshow false): the genealogy application's exhibits table
//     `file_i` or its working frames table `SHW`; embedded media are written
//     out under generated names, references to parent exhibits are followed
//     and placeholder pictures stand in for missing ones.
// The holder also carries the show-set checks. Failures are reported through
// return codes, `rcerror`, `load_error` and `frame_read_error`; nothing
// here throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/os.h"
#include "platform/table/table.h"
#include "show/frame_modes.h"
#include "studio/exhibits/export.h"

namespace orv::show {

// The table a frame is loaded from (the holder's `rntypearr`).
enum class SourceTable : int {
  kExhibits = 0,       // the genealogy application's exhibits table `file_i`
  kShowSetFrames = 1,  // the frames table `file_shw` of a show set
  kWorkingFrames = 2,  // the show manager's working frames table `SHW`
};

// What the holder asks of the window that hosts it.
class CuspropHost {
 public:
  virtual ~CuspropHost() = default;
  // The show window's `rluseforall`: the show-wide colours override the
  // frames' own.
  virtual bool rluseforall() const { return false; }
  // The hosting window's `rcfocus`.
  virtual std::string rcfocus() const { return {}; }
  // Whether the window has an image-list imaging control, and the format
  // code that control reports for an image file (0 when unknown).
  virtual bool has_image_list_control() const { return false; }
  virtual int ImageFormatCode(const std::string& file) { return 0; }
};

// The source tables of exhibit mode and the show set's frames table.
inline constexpr std::string_view kExhibitsAlias = "file_i";
inline constexpr std::string_view kWorkingFramesAlias = "SHW";
// Index tag of the exhibit number in the exhibits table.
inline constexpr std::string_view kExhibitTag = "IDexhibit";

class cusprop {
 public:
  // `session` and `os` must outlive the holder.
  cusprop(table::Session& session, os::Os& os);

  void set_host(CuspropHost* host) { host_ = host; }

  // Source selection.
  bool rlshow = false;
  SourceTable rntypearr = SourceTable::kExhibits;

  // Settings given before loading.
  std::string rcimagedirectory;
  std::string rcimgpath;
  std::string rctmpexhibit;
  std::string rcpathsourcessm;
  int64_t rn_backcolor = 0;
  int64_t rn_forecolor = 65535;
  double rn_descriptionfontsize = 15;
  std::string rc_descriptionfontname = "Arial";
  std::string rcimgaudio = "sound.bmp";
  std::string rcimgvideo = "video.bmp";
  std::string rcimgtext = "Text.bmp";
  std::string rcimgole = "OLE0.bmp";
  std::string rcimgface = "Face040.bmp";

  // Values left by a load; the player reads those marked P.
  std::string rcattribute;                           // P
  std::string rcimgfile;                             // P
  std::string rcaudiofile, rcvideofile, rctextfile;  // P
  std::string rcframe;                               // P
  std::string rctypeframe;                           // P
  bool rlblframe = false;                            // P
  int64_t rnpainteffect = 1000;                      // P
  int64_t rneffectdelay = 6000;
  int64_t rneffectgrain = 20;
  double rndelayshow = 2;                                             // P
  bool rlsoundon = false, rlnotstop = false, rldelayassound = false;  // P
  std::string rcaudioframe, rcvideoframe;                             // P
  int64_t rnsoundvalue = -600;                                        // P
  std::string rcdescription;                                          // P
  bool rldescriptionon = false;                                       // P
  std::string rcdescriptionfontname;                                  // P
  double rndescriptionfontsize = 10;                                  // P
  bool rldescriptionitalic = false, rldescriptionbold = false;        // P
  int64_t rnbackcolor = 0;                                            // P
  int64_t rnforecolor = 65535;                                        // P
  PictureFit rntypesize = PictureFit::kNone;                          // P
  int64_t rnmaxincr = 0;                                              // P
  std::string rcproperty;
  std::string rccaption;
  std::string rcstring;
  bool rlshowon = false;
  std::string rctypeexhibit;
  // "* " when the loaded exhibit is the primary one and the host's focus is "_".
  std::string primary_mark;
  uint32_t rnrecnoi = 0, rnrecnoshw = 0;
  int64_t rnidexhibit = 0, rnidref = 0;
  std::string rcreference;
  // Why the last exhibit-mode load found nothing ("not found ID", ...); empty when it did.
  std::string load_error;
  // Why the frame of the last show-set-mode load (rlshow) cannot be read:
  // the engine's reason, naming the file and the record; empty when it
  // was read. What could be read is loaded still (the rest reads as
  // empty); the player skips such a frame.
  std::string frame_read_error;
  std::string rcfilenotfound, rcinotfound, rcanotfound, rcvnotfound, rctnotfound;
  std::string rcframeshow;

  // Failure text of the show-set checks.
  std::string rcerror;

  // Takes the folders from the application object when it exists, then
  // resets the show-wide colours.
  void Init(bool app_exists, const std::string& app_image_directory,
            const std::string& path_graphics);

  // Loads one frame: `recno` 0 takes the current record of the source
  // table; `quick` reads only the media kinds and names.
  void mgetprop(uint32_t recno = 0, bool quick = false);
  // Reads the options of the current record of the source table.
  void msprop();
  // Exhibit-mode load of one record of `file_i` or `SHW` (0: "empty").
  void mgetproperty(uint32_t recno);
  // Frames-table record with its exhibit (exhibit mode).
  void mgetpropshow(int64_t idshow, int64_t frame);
  void mgetpropshowr(uint32_t frames_recno);
  // Moves the source table back to the loaded record.
  void mposition();
  void mreplaceprop(std::string_view) {}
  void mdeleteprop(std::string_view) {}

  // Show-set checks; see show_set.h for the codes.
  int mcheckshowset(const std::string& folder);
  int mgetshowset();

  // ---- The show manager's tables (cusprop_manager.cc) and show-set export
  // (cusprop_export.cc).
  // The genealogy application calls these; no screen of the viewer does.
  // An export: rlshow false, rntypearr kWorkingFrames, mcreatedirexport(folder), then
  // mexportshow22(show) for each show.
  std::string rcpathexport{kDefaultExportPath};  // the show set being written
  int rntypestorage = 1;                         // storage mode of mchangestorage
  // Full names of the copies mexport made of the loaded frame's media.
  std::string rcexporta, rcexportv, rcexporti, rcexportt;
  uint64_t rnsizecopyfiles = 0;  // bytes copied by this export
  ExportEnvironment export_env;

  // Prepares and opens `slidest` and `slideshw` in the show manager's folder.
  void mcreatessm();
  // Adds the current exhibit of `file_i` to show `show` of SST/SHW at
  // `position` (0: at the end). False when nothing was added.
  bool mexhibittoshow(const Value& show = Value(), int64_t position = 0);
  // The same from `file_quob` when it is open, else `file_i`.
  bool mexhibittoshow2(const Value& show = Value(), int64_t position = 0);
  // Moves the current SHW frame's media into the show manager's folder
  // (mode 1; `mode` < 0 takes rntypestorage).
  void mchangestorage(int mode = -1);
  // Copies `source` to `destination` unless an identical file is there; a
  // different file there is kept and the copy goes to a free name. The name
  // holding the source's bytes afterwards; empty on failure.
  std::string mcopytosource(const std::string& source, const std::string& destination);
  // Writes the current record's embedded audio (else video) into the
  // session folder; its full name, or empty.
  std::string mextractinternalfile();
  // Prepares the show-set folder and opens its tables; false with rcerror.
  bool mcreatedirexport(const std::string& folder);
  // Exports one show; the number of frames written.
  int mexportshow22(const Value& show = Value());
  // Copies the media of the loaded frame into the export's media folder.
  void mexport();
  // Copies `source` to `destination` unless an identical file is there; a
  // different file is never replaced: the copy then goes to a free name.
  // False when the source is missing or the copy fails. `*written` is the
  // name that holds the source's bytes.
  bool mcopyfile(const std::string& source, const std::string& destination,
                 std::string* written = nullptr);
  // Whether the current exhibit of `file_i` has media of a kind: "A", "V",
  // "T", "I" or "O".
  bool msys1(std::string_view letter);
  // Puts the placeholder pictures into the graphics folder.
  void mextractpicture();

 private:
  bool AddExhibit(bool variant, const Value& show, int64_t position);
  std::string ExportMediaFolder();
  // Copies the exported show's background music ("AFileName") into `media`.
  void ExportShowMusic(table::Cursor& exported_show, const std::string& media);
  int Message(const std::string& text, const std::string& title, int type);
  // A write that failed reaches the log with `what` it was meant to write.
  void LogIfFailed(const table::Status& written, const std::string& what);
  void LogIfFailed(bool written, const std::string& what);
  // SetField (show_records.h) with a failure logged.
  void WriteField(table::Cursor& c, std::string_view name, const Value& value);

  std::string_view SourceAlias() const;
  // The exhibit-mode source: the working frames table or the exhibits table.
  std::string_view ExhibitSourceAlias() const;
  table::Cursor* SelectSource();
  void ReadOptions(table::Cursor& cursor, std::string_view property);
  void ReadSizeAndVolume(std::string_view property);
  void ExhibitMedia(table::Cursor& source, uint32_t loaded_recno);
  bool SeekExhibit(table::Cursor& exhibits, int64_t idexhibit);
  // Loads the exhibit `rnidexhibit` of the frame at `frame_recno` and the
  // frame's own options; false with `load_error` set when the exhibit is missing.
  bool LoadExhibitOfFrame(table::Cursor& frames, uint32_t frame_recno, table::Cursor& exhibits);
  std::string WriteEmbedded(const std::string& name, const std::string& bytes);

  table::Session* session_;
  // Set during a load that reads only the media kinds and names (mgetprop's `quick`).
  bool quick_load_ = false;
  os::Os* os_;
  CuspropHost* host_ = nullptr;
};

// The file extension (kind 1) or format name (kind 2) registered for an
// image format code in the formats table `formats`, opened from
// `formats_table` when that alias is not open. Empty when not found.
std::string GetFormatImage(table::Session& session, const std::string& formats_table, int code,
                           int kind = 1);

}  // namespace orv::show
