/*
 * Builds a name from two fixed word lists under a byte limit. The random source is passed in as a
 * function, so the choice can be made repeatable; the overload without arguments supplies the
 * game's generator and the tuned limit. The first word is drawn freely, and the second is the
 * first fitting one found from a drawn starting point onwards. The generator is therefore asked at
 * most twice for one name.
 */
#include "game/data/randomNames.h"

#include <cmath>

#include "game/data/models/modelOwner.h"
#include "game/util/random.h"
#include "game/util/textHelpers.h"

namespace data::randomNames {

const std::vector<std::string>& firstWords() {
    // Built on the first call and kept for the life of the program, so the references handed out,
    // and those getName holds into the list, stay valid.
    static const std::vector<std::string> words = {
    "Agnes", "Albert", "Alfie", "Amelia", "Archie", "Arthur", "Beatrix", "Bertha", "Bruno", "Cecil", "Clara",
    "Clement", "Cora", "Dorothy", "Edgar", "Edith", "Elsie", "Ernest", "Esther", "Felix", "Florence",
    "Frances", "Gertrude", "Gus", "Harold", "Hazel", "Herbert", "Ida", "Ivy", "Jasper", "Josephine",
    "Leopold", "Lottie", "Mabel", "Maud", "Milo", "Mildred", "Nell", "Norbert", "Olive", "Oscar", "Otis",
    "Percy", "Phoebe", "Quincy", "Rupert", "Ruth", "Silas", "Stanley", "Theo", "Ursula", "Vera", "Violet",
    "Walter", "Winifred", "Wilbur", "Ada", "Eli", "Ava", "Liam", "Zoe", "Noah", "Mia", "Leo", "Luna", "Kai",
    "Nova", "Aria", "Ezra", "Jade", "Max", "Ruby", "Finn", "Isla", "Jude", "Skye", "Remy", "Sage", "Wren",
    "Ivan", "Nico", "Pia", "Tess", "Uma", "Yuki", "Zara", "Bea", "Dot", "Gwen", "Hugo", "Biscuit", "Bubbles",
    "Buttons", "Cuddles", "Dumpling", "Fluffy", "Fuzzy", "Giggles", "Jellybean", "Muffin", "Noodle", "Nugget",
    "Peanut", "Pickles", "Pip", "Pookie", "Puddles", "Scooter", "Snickers", "Sprinkles", "Squishy", "Tater",
    "Tiny", "Tootsie", "Waffles", "Wiggles", "Ziggy", "Bean", "Boo", "Bubba", "Chip", "Cookie", "Doodle",
    "Gizmo", "Jinx", "Mochi", "Mittens", "Nibbles", "Patch", "Pudding", "Rascal", "Sparky", "Sunny", "Taffy",
    "Toffee", "Mr.", "Mrs.", "Ms.", "Dr.", "Prof.", "Sir", "Lady", "Lord", "Dame", "Capt.", "Sgt.", "Col.",
    "Gen.", "Adm.", "Rev.", "Duke", "Duchess", "Baron", "Count", "Countess", "King", "Queen", "Prince",
    "Princess", "Emperor", "Chief", "Mayor", "Judge", "Agent", "Grand Master", "Big", "Little", "Lil", "Old",
    "Young", "Mighty", "Sleepy", "Grumpy", "Happy", "Silly", "Brave", "Lucky", "Fancy", "Jolly", "Sneaky",
    "Dizzy", "Wobbly", "Cosmic", "Royal", "Sweet", "Fearless", "Magnificent", "The Great", "The Mighty",
    "The Amazing", "Good Old", "Dear Old", "Wee Little", "Super", "Mega", "R2", "XJ9", "Agent 99", "Unit 7",
    "Number 5", "B4", "Pip", "Biscuit",
    };
    return words;
}

const std::vector<std::string>& secondWords() {
    // The empty last entry fits any room, so while it is here the search in getName always ends on
    // a word.
    static const std::vector<std::string> words = {
    "Smith", "Jones", "Brown", "Taylor", "Wilson", "Miller", "Baker", "Cooper", "Fletcher", "Parker",
    "Turner", "Walker", "Fisher", "Carter", "Hughes", "Potter", "Wright", "Mason", "Thatcher", "Bishop",
    "Monet", "Picasso", "Rembrandt", "Vermeer", "Matisse", "Cezanne", "Renoir", "Degas", "Goya", "Dali",
    "Bach", "Mozart", "Beethoven", "Chopin", "Brahms", "Vivaldi", "Handel", "Haydn", "Verdi", "Puccini",
    "Newton", "Darwin", "Curie", "Einstein", "Galileo", "Kepler", "Tesla", "Edison", "Faraday", "Pascal",
    "Hawking", "Euler", "Gauss", "Bohr", "Lovelace", "Broadway", "McGee", "Wigglesworth", "Bottomley",
    "Pennywhistle", "Fiddlesticks", "Featherby", "Higgins", "Dobbins", "Pemberton", "Appleby", "Honeycutt",
    "Crumb", "Snodgrass", "Gumble", "Tumbleweed", "Picklesworth", "Main Street", "Elm Street", "Park Lane",
    "Abbey Road", "Baker Street", "Oak Avenue", "Pancake", "Cupcake", "Cheesecake", "Marshmallow", "Pudding",
    "Pie", "Toast", "Butter", "Jelly", "Custard", "Crumpet", "Biscuit", "Waffle", "Noodle", "Dumpling",
    "Meatball", "Pickle", "Nugget", "Sprout", "Muffin", "Brownie", "Gumdrop", "Lollipop", "Taffy", "Fudge",
    "Cocoa", "Sprinkle", "Teapot", "Teacup", "Kettle", "Spoon", "Slipper", "Pillow", "Blanket", "Sock",
    "Button", "Doorknob", "Toaster", "Mop", "Broom", "Sweetie", "Honey", "Darling", "Sugar", "Pumpkin",
    "Cutie", "Buttercup", "Sunshine", "Snuggles", "Lovebug", "Angel", "Dearest", "Treasure", "Cupid",
    "Sweetpea", "Jr.", "Sr.", "II", "III", "IV", "V", "Esq.", "PhD", "MD", "DDS", "the Third", "the First",
    "2.0", "3000", "9000", "X", "XL", "Mk II", "v2", "Plus", "Max", "Prime", "64", "Deluxe", "of Doom",
    "the Brave", "the Bold", "Forever", "on Toast", "in Space", "the Wise", "the Kid", "to Go", "at Large",
    "",
    };
    return words;
}

std::string getName(double maxBytes, const std::function<int(int n)>& draw) {
    const auto& first = firstWords();
    const auto& second = secondWords();
    // NaN, infinity, zero and negative limits all become 0, and a fraction is cut off, so 16.9
    // counts as 16.
    const size_t limit = std::isfinite(maxBytes) && maxBytes > 0 ? static_cast<size_t>(maxBytes) : 0;
    // Turns a draw from 1 to n into an index from 0 to n - 1. A draw outside that range falls back
    // to the first word instead of reading past the list.
    auto pick = [&](size_t n) {
        const int r = draw(static_cast<int>(n));
        return r >= 1 && static_cast<size_t>(r) <= n ? static_cast<size_t>(r) - 1 : 0;
    };
    const std::string& word = first[pick(first.size())];
    // The extra 1 is the blank between the words. This return also protects the next subtraction:
    // size_t is unsigned, so a word longer than the limit would otherwise wrap round to a huge
    // room.
    if (word.size() + 1 > limit) return util::textHelpers::cutUtf8(word, limit);
    // With limit 16, "Magnificent" takes 11 bytes and the blank 1, which leaves 4 for the second
    // word.
    const size_t room = limit - word.size() - 1;
    const size_t start = pick(second.size());
    // Walks on from the drawn position and wraps at the end, so each word is tried once at most.
    // Words behind a run of long ones come up more often: with room 4, every start from "Smith" to
    // "Goya" ends on "Goya", giving "Magnificent Goya" at exactly 16 bytes.
    for (size_t k = 0; k < second.size(); ++k) {
        const std::string& w = second[(start + k) % second.size()];
        if (w.size() > room) continue;
        // The empty second word returns the first alone, without a trailing blank.
        return w.empty() ? word : word + " " + w;
    }
    // Reached only if no second word fits, which takes a list without the empty entry.
    return word;
}

std::string getName() {
    // The limit needs no check here, since the other overload deals with values that are not
    // finite or not positive.
    return getName(data::models::tuning("maxEggNameLength", 16),
                   [](int n) { return static_cast<int>(util::random(static_cast<double>(n))); });
}

}  // namespace data::randomNames
