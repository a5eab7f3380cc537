// Writes a show set with the table engine: the folder, the shows table
// "exp_sht" and the frames table "exp_shw" (".dbf", ".fpt" and ".cdx" with
// every tag the viewer and the export use), the media folder `SOURCE` and
// the marker file "slideshow.ssv". Used by tests, the benchmark and the
// demo-set tool; the viewer itself never writes a show set.
//
//   ShowSetWriter writer;
//   Status s = writer.Create(folder);
//   writer.AddShow({.idshow = 1, .name = "Family", ...});
//   writer.AddFrame({.idshow = 1, .frame = 1, .property = "IFileName=a.jpg"});
//   writer.AddMediaFile("a.jpg", bytes);
//   s = writer.Finish();   // builds the index tags, writes the marker
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/index.h"
#include "platform/table/status.h"
#include "platform/table/table.h"

namespace orv::show {

// One record of the shows table.
struct ShowRecord {
  int32_t idshow = 0;
  std::string name = {};      // up to 15 characters
  std::string descript = {};  // description
  std::string property = {};  // property string: AFileName, AVolume, BgrSound
  int32_t order = 0;
  bool deleted = false;
};

// One record of the frames table.
struct FrameRecord {
  int32_t idshow = 0;
  int32_t frame = 0;
  // Every member has a default, so that records are written with designated
  // initialisers naming only what they set.
  std::string xname = {};  // up to 30 characters
  std::string ifilename = {}, afilename = {}, vfilename = {}, tfilename = {};
  std::string image = {}, audio = {}, video = {},
              text = {};        // embedded data, stored as binary memos
  std::string ole_object = {};  // embedded OLE document (general field)
  std::string descript = {};
  std::string property = {};
  bool deleted = false;
};

// Table structures of a show set, as export creates them.
table::TableSpec ShowsTableSpec();
table::TableSpec FramesTableSpec();
// Their index tags (also those of the show manager's permanent tables).
std::vector<table::TagSpec> ShowsTableTags();
std::vector<table::TagSpec> FramesTableTags();

class ShowSetWriter {
 public:
  struct Options {
    bool write_index = true;  // build the ".cdx" of both tables
    bool make_media_folder = true;
    bool write_marker = true;
  };

  ShowSetWriter();
  ~ShowSetWriter();
  ShowSetWriter(const ShowSetWriter&) = delete;
  ShowSetWriter& operator=(const ShowSetWriter&) = delete;

  // Creates the folder (when missing) and both tables in it; fails when a
  // table exists already.
  table::Status Create(const std::string& folder);
  table::Status Create(const std::string& folder, const Options& options);

  table::Status AddShow(const ShowRecord& show);
  table::Status AddFrame(const FrameRecord& frame);
  // Writes a file into the media folder.
  table::Status AddMediaFile(const std::string& name, const std::string& bytes);

  // Builds the index tags (unless left out), writes the marker file and
  // closes both tables.
  table::Status Finish();

  const std::string& folder() const { return folder_; }
  const std::string& media_folder() const { return media_folder_; }

 private:
  std::string folder_;
  std::string media_folder_;
  Options options_;
  std::unique_ptr<table::TableFile> shows_;
  std::unique_ptr<table::TableFile> frames_;
};

}  // namespace orv::show
