/*
 * Supplies the fonts record, from the application object when it holds a table there and otherwise
 * from the built-in non-Android names.
 */
#include "game/data/fontRoles.h"

#include "framework/qvl1000/addons/qvAppFields.h"

namespace data::fontRoles {

using platform::Value;

Value fontsRecord(bool android) {
    Value r = android ? platform::tbl({{"BangoPro", "bango_pro"}, {"Andes", "Andesregular"}, {"AndesExtraBold", "AndesExtraBold"}})
                      : platform::tbl({{"BangoPro", "BangoPro"}, {"Andes", "Andes"}, {"AndesExtraBold", "Andes-ExtraBold"}});
    r.set("System", "native.systemFont");
    r.set("SystemBold", "native.systemFontBold");
    return r;
}

Value fonts() {
    // Nothing is cached, so the result follows whatever the field holds at the time of the call.
    Value r = qvl1000::appField(kKey);
    return r.isTable() ? r : fontsRecord(false);
}

}  // namespace data::fontRoles
