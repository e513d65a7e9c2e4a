#pragma once

// A test that feeds the game a payload it is meant to refuse (a wrong kind on purpose) holds one of
// these around the call: the seam messages in its lifetime are counted, not failed.
namespace seamtest {

class ExpectFaults {
public:
    ExpectFaults();
    ~ExpectFaults();
    ExpectFaults(const ExpectFaults&) = delete;
    ExpectFaults& operator=(const ExpectFaults&) = delete;
    int seen() const;
};

}  // namespace seamtest
