/*
 * Returns the game's help page as one string of ten titled topics, with the caller's currency text
 * set before the sum paid for passing Go.
 */
#include "presentation/screens/HelpText.h"

namespace Qel::Kestrav::Vantora::Presentation {

// Neighbouring literals join before + applies, so the page is three pieces: the text before the
// currency, the currency, and the text after it. With "$" the sum reads "$200". Headings stand in
// bold tags, which the view that shows the page must interpret, or they appear as plain
// characters. The amounts and fractions are fixed wording, not read from the rules, so a change to
// the rules needs a matching edit here.
std::string HelpText(const std::string& currency) {
    return "<b>The aim</b>\n"
           "Buy up the town, collect rent and be the last one standing when everyone else has run out of "
           "money.\n\n"
           "<b>Your turn</b>\n"
           "Tap the dice to roll and move your piece. Rolling a double lets you roll again; three doubles in "
           "a "
           "row send you to jail. Passing Go pays you " +
           currency +
           "200.\n\n"
           "<b>Buying</b>\n"
           "Land on a city, station or utility nobody owns and you may buy it. If you pass, it goes to "
           "auction "
           "and everyone may bid.\n\n"
           "<b>Rent</b>\n"
           "Landing on a place someone owns costs rent. Owning a whole colour group doubles the rent of its "
           "empty cities; houses and a hotel raise it much more.\n\n"
           "<b>Building</b>\n"
           "With a complete colour group, use Build to add houses evenly, up to four and then a hotel. Sell "
           "returns half the building price.\n\n"
           "<b>Mortgage and redeem</b>\n"
           "Short of money? Mortgage a place for half its price; it earns no rent until you redeem it for "
           "the "
           "mortgage plus a tenth.\n\n"
           "<b>Cards</b>\n"
           "Chance and Community Chest tiles draw a card: money, a move, a repair bill, or a card that gets "
           "you out of jail.\n\n"
           "<b>Jail</b>\n"
           "In jail you may pay the fine, use a get-out card, or try for a double. After three tries you pay "
           "and move on.\n\n"
           "<b>Trading</b>\n"
           "Use Trade to offer places and money to another player; they accept or decline.\n\n"
           "<b>Debt</b>\n"
           "When you owe more than you hold, sell buildings or mortgage until you can pay, or declare "
           "bankruptcy and leave the game.";
}

}  // namespace Qel::Kestrav::Vantora::Presentation
