// Person and place captions: short display texts for the exhibits of the
// genealogy application, built from its tables (which the viewer never
// opens). The tables are the work areas of a session under the aliases the
// routines use:
//
//   file_i    exhibits           xname, id_person, id_event, id_source, id_repos, id_cit, id_place
//   file_n    names of people    recno, nper, styleid, infg, infs; tags byrecno, PRIMNAME, NPER
//   ss1       people             per_no, ref_id, reference, DSID, pbirth, pdeath; tag per_no
//   family    families           ref_ID, DSID (the current record)
//   file_st   name styles        styleid, st_output, srnamedisp, st_display; tag styleid
//   file_npv  name part values   recno, uid, type (1..9); tag personname
//   file_nd   name part texts    uid, value; tag uid
//   file_ppv  place part values  recno, uid, type (1..10); tag recno
//   file_pd   place part texts   uid, value; tag uid
//
// The state and country lookups open "abbrevstate.dbf" (in the system-data
// folder) and "_Country.dbf" for the call and close them again.
//
// Marks inside name and place texts: "--" at the start leaves the value out,
// "-" marks an excluded value, text in braces is sensitive (nosensi).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "genealogy/soundex.h"
#include "platform/table/table.h"

namespace orv::genealogy {

class DmSoundex;

inline constexpr int kNameParts = 9;
inline constexpr int kPlaceParts = 10;
using NameParts = std::array<std::string, kNameParts>;  // parts 1..9 at [0..8]

// The application object's caption settings.
struct CaptionSettings {
  int rnshowreference = 0;  // 0 none, 1 reference number, 2 user reference, 3 both
  bool rlmultipledatasets = false;
  bool rlsurcaps = false;
  bool rlgivcaps = false;
  bool rlnosoundex = false;
  int rnsortmode = 0;  // 5, 6: phonetic code before the surname; 7, 8: before the given name
  bool rlshowexcluded = false;
  bool rlstripexcl = false;
  std::string rcmappingcountry;
};

// What the report object says while a report runs.
struct ReportState {
  bool rlreportisrunning = false;
  bool rlplacestateabbrev = false;
};

// The application's date qualifier marks (before, say, circa, after).
struct DateMarkers {
  std::string gc_b = "<";
  std::string gc_s = "~";
  std::string gc_c = "c";
  std::string gc_a = ">";
};

// The year of a date text of the application with its qualifier mark:
// characters 2-5 are the year (four blanks for 0), character 11 the
// qualifier; " <?> " when character 1 is "0".
std::string yearonly(std::string_view date, const DateMarkers& markers = {});

// The text without its sensitive parts (in braces), trimmed.
std::string nosensi(std::string_view text);

// Field `n` (from 1) of `text` split at `delimiter` (default "$!&", found
// ignoring case); field 1 is empty when the text holds no delimiter.
std::string Getname(std::string_view text, int n, std::string_view delimiter = "$!&");

// The caption of a template: every bracketed token becomes the name part
// whose label (the comma-separated fields of `st_display`, upper case, in
// brackets) it equals, part 1 when none; doubled blanks and "()" go.
std::string FormatCaptionTemplate(const NameParts& parts, std::string_view caption_template,
                                  std::string_view st_display);

// The life span of RetrievePerson from trimmed birth and death years.
std::string LifeSpan(const std::string& birth, const std::string& death);

class Captions {
 public:
  explicit Captions(table::Session& session);

  CaptionSettings settings;
  ReportState report;
  DateMarkers markers;
  // The UI string lookup: I, and I2 with one value for "%##%".
  std::function<std::string(std::string_view)> I;
  std::function<std::string(std::string_view, std::string_view)> I2;
  // The phonetic code settings of the application (nullptr: none) and the
  // Daitch–Mokotoff coder, for the sort modes with phonetic codes.
  const SoundexSettings* soundex = nullptr;
  DmSoundex* dm = nullptr;
  // Where "abbrevstate.dbf" and "_Country.dbf" lie.
  std::string gcpathsysdata;
  std::string country_folder;

  // The info text of the current exhibit of file_i.
  std::string GetInfoExhibit();
  // A person's caption from a name record; `life_span` (may be null)
  // receives the life span.
  std::string RetrievePerson(int64_t name_recno, bool no_dates = false,
                             std::string* life_span = nullptr, bool second_template = false);
  std::string BuildCaption(int64_t name_recno, std::string_view caption_template,
                           bool template_flag, bool inferred);
  // FormatCaptionTemplate with the labels of the current name style.
  std::string formatCaptionTemplate(const NameParts& parts, std::string_view caption_template);
  void buildname(int64_t name_recno, NameParts* parts);
  std::string buildPlacename(int64_t place);
  // The reference of a person (kind 1) or of the current family (kind 2).
  std::string GetID(int kind, int64_t person, bool parentheses);
  std::string stateabbrev(std::string_view state, std::string_view country);
  std::string countryabbrev(std::string_view country);

  // Why the last lookup failed (a table that could not be read); Ok otherwise.
  const table::Status& status() const { return status_; }

 private:
  table::Cursor* Area(std::string_view alias);
  // Seeks `key` in `tag` of the work area; false on a miss or an error.
  bool SeekIn(table::Cursor* c, std::string_view tag, const Value& key);
  std::string Text(table::Cursor* c, std::string_view field);
  double Number(table::Cursor* c, std::string_view field);
  bool Logical(table::Cursor* c, std::string_view field);
  std::string Lookup(std::string_view text);
  // Looks `key` up in a small lookup table: the first row whose `name`
  // (blanks and points removed, upper case) equals it and, when `country`
  // is given, whose `country` equals that; the trimmed `result_field`.
  std::string LookupAbbreviation(const std::string& dbf_path, std::string_view alias,
                                 const std::string& key, const std::string* country,
                                 std::string_view result_field);

  table::Session& session_;
  table::Status status_;
};

}  // namespace orv::genealogy
