#include "framework/qvl1000/utils/qvVector2.h"

namespace qvl1000 {

const platform::TablePtr& qvVector2::memberTable() {
    // Nothing beyond the common operations: no division, no text form, equality by identity.
    static const platform::TablePtr t = vecdetail::commonMembers<qvVector2>();
    return t;
}

}  // namespace qvl1000
