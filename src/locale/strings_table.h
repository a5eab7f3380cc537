// The translation table strings.dbf, read through the table engine under the
// alias "strings".
#pragma once

#include <string>

#include "locale/toolkit.h"

namespace orv::table {
class Session;
}

namespace orv::locale {

class StringsTableSource : public TranslationSource {
 public:
  explicit StringsTableSource(table::Session& session) : session_(session) {}

  bool IsOpen() override;
  void OrderByOriginal() override;
  std::optional<std::string> Translation(const std::string& key,
                                         const std::string& column) override;
  std::optional<std::string> SeekColumn(const std::string& text,
                                        const std::string& column) override;
  bool HasTag(const std::string& tag) override;

 private:
  table::Session& session_;
};

}  // namespace orv::locale
