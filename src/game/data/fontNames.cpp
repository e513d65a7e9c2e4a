/*
 * Maps font roles to family names: role asks current, which takes the application's field when it
 * is a table and otherwise builds the non-Android record.
 */
#include "game/data/fontNames.h"

#include "framework/qvl1000/addons/qvAppFields.h"

namespace data::fontNames {

using platform::Value;

Value record(bool android) {
    Value r = android ? platform::tbl({{"BangoPro", "bango_pro"}, {"Andes", "Andesregular"}, {"AndesExtraBold", "AndesExtraBold"}})
                      : platform::tbl({{"BangoPro", "BangoPro"}, {"Andes", "Andes"}, {"AndesExtraBold", "Andes-ExtraBold"}});
    r.set("System", "native.systemFont");
    r.set("SystemBold", "native.systemFontBold");
    return r;
}

Value current() {
    // Read anew on each call, so a record stored later is picked up without a reset.
    Value r = qvl1000::appField(kField);
    return r.isTable() ? r : record(false);
}

std::string role(const char* role) {
    Value name = current()[role];
    return name.isString() ? name.str() : role;
}

}  // namespace data::fontNames
