#pragma once
// The saves the exerciser starts the game from, each made afresh into a folder: by the game
// itself in this process (a returning player, several eggs, a sick egg, a rich player), or by
// hatchwell playing the first-day journey (killed in the middle of the tutorial, or to its end).

#include <string>
#include <vector>

namespace exercise {

struct SaveKind {
    const char* name;
    const char* what;
    const char* startTime;  // the wall clock the runs on it start at
};

const std::vector<SaveKind>& saveKinds();
const SaveKind* findSave(const std::string& name);

// Makes the save `name` in `dir` (an empty folder). The in-process kinds are made by this
// program started again with --make-save (each game needs a process of its own); the journey
// kinds by hatchwell (`exe`). False, with *why, when it could not be made.
bool makeSave(const std::string& name, const std::string& dir, const std::string& self, const std::string& exe,
              const std::string& sources, std::string* why);

// The --make-save mode: the in-process kinds. 0 when made.
int makeSaveHere(const std::string& name, const std::string& dir);

}  // namespace exercise
