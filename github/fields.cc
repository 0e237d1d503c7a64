#include "github/fields.h"

#include "base/case_rule.h"

namespace github {

Field fieldNamedInAnyCase(std::string_view key, std::span<const FieldName> fields) {
  for (const FieldName& f : fields) {
    // A letter of the name matches one to three bytes of the key; most keys differ at once.
    const bool may_match = key.size() >= f.json_name.size() &&
                           key.size() <= 3 * f.json_name.size() &&
                           base::mayBeginFold(key.front(), f.json_name.front());
    if (may_match && base::equalFold(key, f.json_name)) return f.field;
  }
  return Field::kNone;
}

}  // namespace github
