#include "framework/qvl1000/utils/qvMath.h"

#include <cmath>

#include "framework/qvl1000/qvServices.h"

namespace qvl1000::qvMath {

double round(double x, double places) {
    double scale = std::pow(10.0, places);
    return std::floor(x * scale + 0.5) / scale;
}

std::string makeRID(int length) {
    std::string out;
    if (length <= 0) return out;
    out.reserve(static_cast<size_t>(length));
    RandomGenerator& g = rng();
    for (int n = 0; n < length; ++n) {
        double i = g.random(1, 65);
        // A generator outside its promise must not read past the alphabet.
        if (!(i >= 1 && i <= 65)) i = 1;
        out += RID_ALPHABET[static_cast<int>(i) - 1];
    }
    return out;
}

}  // namespace qvl1000::qvMath
