/*
 * Walks the game's state through a set of Write templates that accept either of two writers.
 * WriteState fixes the sections and their order; each section passes its fields to the writer's
 * Value, Object and Array, which nest by means of callbacks. JsonWriter places the fields in a
 * tree, while HashWriter folds them straight into a running 64-bit number, so both have to offer
 * the same calls. The order of the calls decides the hash but not the JSON, whose objects sort
 * their keys by default.
 */
#include "scene/GameState.h"

#include <optional>
#include <string>
#include <vector>

#include "dealings/AuctionHouse.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"

namespace Qel::Kestrav::Vantora {
namespace {

// The record holds names and not enum numbers, so reordering the enum changes neither the JSON nor
// the hash.
const char* StageName(AuctionHouse::Stage stage) {
    switch (stage) {
        case AuctionHouse::Stage::Closed:
            return "Closed";
        case AuctionHouse::Stage::AwaitingBid:
            return "AwaitingBid";
        case AuctionHouse::Stage::AwaitingResult:
            return "AwaitingResult";
        case AuctionHouse::Stage::Won:
            return "Won";
        case AuctionHouse::Stage::Cancelled:
            return "Cancelled";
    }
    // Reached only by a value outside the enumerators; a new stage needs its own case above.
    return "";
}

// Keeps the order of the cards, so two decks with the same cards in a different order give
// different records. No pointer in the list may be null.
std::vector<int> CardNumbers(const std::vector<Card*>& cards) {
    std::vector<int> numbers;
    numbers.reserve(cards.size());
    for (const Card* card : cards) {
        numbers.push_back(card->mCardID);
    }
    return numbers;
}

// The record is written once, below, for both of its readers: the JSON form for tools and files, and the
// hash that devices compare after their calls, which must not pay for building the JSON.

// Builds the record as JSON.
class JsonWriter {
public:
    // Whatever root held is replaced by an empty object. The writer keeps only a pointer, so root
    // must outlive it.
    explicit JsonWriter(nlohmann::json& root) : mTop(&root) { *mTop = nlohmann::json::object(); }

    template <class T>
    void Value(const char* key, const T& value) {
        (*mTop)[key] = value;
    }
    // For an optional<int> this is chosen over the template, because a plain function wins an
    // equal match. An absent value becomes null, so the key is there in both cases.
    void Value(const char* key, const std::optional<int>& value) {
        (*mTop)[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    }
    // An object, or null when it is absent.
    template <class Fill>
    void Object(const char* key, bool present, Fill fill) {
        nlohmann::json& object = (*mTop)[key];
        // The fill must not run for an absent object: those in WriteState dereference the auction
        // pointer and the pending trade.
        if (!present) {
            object = nullptr;
            return;
        }
        object = nlohmann::json::object();
        Into(object, fill);
    }
    template <class Fill>
    void Object(const char* key, Fill fill) {
        Object(key, true, fill);
    }
    // `count` objects, the k-th filled by fill(k).
    template <class Fill>
    void Array(const char* key, std::size_t count, Fill fill) {
        nlohmann::json& array = (*mTop)[key] = nlohmann::json::array();
        for (std::size_t k = 0; k < count; ++k) {
            // Each element is filled completely before the next is added, so it does no harm that
            // a growing array may move its elements and invalidate this reference.
            Into(array.emplace_back(nlohmann::json::object()), [&] { fill(k); });
        }
    }

private:
    // Makes the nested object the target while fill runs, then returns to the parent. This lets
    // callbacks use the same writer at any depth: Value("order") inside Object("chance") inside
    // Object("decks") lands in decks.chance.order.
    template <class Fill>
    void Into(nlohmann::json& object, Fill fill) {
        nlohmann::json* parent = mTop;
        mTop = &object;
        fill();
        mTop = parent;
    }

    nlohmann::json* mTop;
};

// FNV-1a 64 over the record's keys and values in the order they are written, each value tagged with its
// kind and each object and array bracketed, so that no two different records give the same byte stream.
class HashWriter {
public:
    std::uint64_t Hash() const { return mHash; }

    // Value("houses", 3) feeds in the six letters, a zero byte, 'i', then 3 and seven zero bytes:
    // 16 bytes in all.
    void Value(const char* key, int value) {
        Key(key, 'i');
        Integer(value);
    }
    void Value(const char* key, bool value) {
        Key(key, 'b');
        Byte(value ? 1 : 0);
    }
    // Needed for StageName's result: without this overload a const char* would convert to bool
    // before std::string, and every stage would hash as true.
    void Value(const char* key, const char* value) { Value(key, std::string(value)); }
    void Value(const char* key, const std::string& value) {
        Key(key, 's');
        // The length goes in first, so the text's end is fixed whatever bytes it contains.
        Integer(static_cast<long long>(value.size()));
        for (const char byte : value) {
            Byte(static_cast<unsigned char>(byte));
        }
    }
    // A present value hashes exactly like a plain int; an absent one adds just its key and the
    // kind 'n'.
    void Value(const char* key, const std::optional<int>& value) {
        if (value) {
            Value(key, *value);
        } else {
            Key(key, 'n');
        }
    }
    void Value(const char* key, const std::vector<int>& values) {
        Key(key, 'v');
        // With the count in front, an empty list still leaves a trace: its key, its kind and eight
        // zero bytes.
        Integer(static_cast<long long>(values.size()));
        for (const int value : values) {
            Integer(value);
        }
    }
    template <class Fill>
    void Object(const char* key, bool present, Fill fill) {
        Key(key, present ? '{' : 'n');
        if (present) {
            fill();
            Byte('}');
        }
    }
    template <class Fill>
    void Object(const char* key, Fill fill) {
        Object(key, true, fill);
    }
    template <class Fill>
    void Array(const char* key, std::size_t count, Fill fill) {
        // The count and the brackets keep elements apart, so a field cannot pass from one element
        // to the next without changing the bytes.
        Key(key, '[');
        Integer(static_cast<long long>(count));
        for (std::size_t k = 0; k < count; ++k) {
            Byte('{');
            fill(k);
            Byte('}');
        }
    }

private:
    void Key(const char* key, char kind) {
        for (const char* c = key; *c != '\0'; ++c) {
            Byte(static_cast<unsigned char>(*c));
        }
        // The zero byte ends the key, which as a C string cannot contain one, so the key's last
        // letter and the kind cannot be confused.
        Byte(0);
        Byte(static_cast<unsigned char>(kind));
    }
    void Integer(long long value) {
        // The conversion wraps modulo 2^64, so -1 becomes eight 0xff bytes. Taking the low byte
        // first by shifting, 300 gives 0x2c, 0x01 and six zeros whatever the machine's own byte
        // order.
        auto bits = static_cast<unsigned long long>(value);
        for (int k = 0; k < 8; ++k, bits >>= 8) {
            Byte(static_cast<unsigned char>(bits & 0xffu));
        }
    }
    void Byte(unsigned char byte) {
        // FNV-1a mixes the byte in before it multiplies; swapping the two lines would give plain
        // FNV-1 and other hashes. The product is meant to overflow, which is well defined for
        // unsigned numbers.
        mHash ^= byte;
        mHash *= 1099511628211ull;
    }

    std::uint64_t mHash = 14695981039346656037ull;
};

// Adding, renaming or moving a field here or in the other Write functions changes the hash, so
// devices that compare hashes must share the same record layout.
template <class Out>
void WriteTurn(Out& out, const GameManager& game) {
    out.Value("number", game.mTurnCount);
    out.Value("activeSeat", game.mActiveID);
    // The dice are an ordered pair: 2 and 5 hash differently from 5 and 2, though the roll is 7
    // both times.
    out.Value("dice", std::vector<int>{game.mRollOnDice1, game.mRollOnDice2});
    out.Value("roll", game.mRoll);
    out.Value("doubles", game.mDoublesCount);
    out.Value("hasRolled", game.mHasRolled);
    out.Value("jailSkipDouble", game.mJailSkipDouble);
    out.Value("timedOut", game.mTimedOut);
    out.Value("drawingCard", game.mIsDrawingCard);
    out.Value("payOrTakeAChancePending", game.mIsPayOrTakeAChancePending);
    out.Value("currentTile", game.mCurrentTileID);
    out.Value("purchaseOffered", game.mIsPurchaseOffered);
    out.Value("moveComplete", game.mIsMoveComplete);
}

template <class Out>
void WritePendingTrade(Out& out, const GameManager::TradeOffer& offer) {
    out.Value("initiator", offer.mInitiatorID);
    out.Value("decider", offer.mDeciderID);
    out.Value("deciderCards", offer.mDeciderCards);
    out.Value("initiatorCards", offer.mInitiatorCards);
    out.Value("initiatorMoney", offer.mInitiatorMoney);
    out.Value("deciderMoney", offer.mDeciderMoney);
}

template <class Out>
void WritePlayer(Out& out, const GameManager& game, int seat) {
    const Player& player = game.PlayerAt(seat);
    std::vector<int> cards;
    cards.reserve(player.mOwnedCards.size());
    // Cards are listed in the order the seat holds them, so that order is part of the shared state
    // too.
    for (const Card* card : player.mOwnedCards) {
        cards.push_back(card->GetCardID());
    }
    out.Value("seat", seat);
    out.Value("name", player.mName);
    out.Value("money", player.mMoney);
    // A seat that has no piece is recorded on tile 0.
    out.Value("tile", player.mPiece != nullptr ? player.mPiece->GetTileID() : 0);
    out.Value("inJail", player.mIsInJail);
    out.Value("jailTurns", player.mWasInJailTurns);
    out.Value("inDebt", player.mIsInDebt);
    out.Value("bankrupt", player.mIsBankrupt);
    out.Value("inAuction", player.mIsInAuction);
    out.Value("inTrade", player.mIsInTrade);
    out.Value("afkCount", player.afkCount);
    out.Value("chanceJailCard", player.mHasGetOutOfJailChanceCard);
    out.Value("chestJailCard", player.mHasGetOutOfJailCommunityChestCard);
    out.Value("cards", cards);
}

// Only tiles with a deed: the others hold nothing a device could disagree on.
std::vector<const Tile*> DeedTiles(const GameManager& game) {
    std::vector<const Tile*> tiles;
    for (const Tile& tile : game.mBoard->mTiles) {
        if (tile.mCard != nullptr) {
            // These point into the board's own tiles and are valid only while that container is
            // unchanged; WriteState uses them at once.
            tiles.push_back(&tile);
        }
    }
    return tiles;
}

// The tile must have a card, since mCard is dereferenced unchecked; DeedTiles selects only such
// tiles.
template <class Out>
void WriteTile(Out& out, const Tile& tile) {
    out.Value("tile", tile.GetID());
    // The bank is not a seat, so its tiles get an absent owner and SeatOf is asked only about
    // players.
    out.Value("owner", tile.mTileOwner == Game::Owner::Banker ? std::nullopt
                                                              : std::optional<int>(SeatOf(tile.mTileOwner)));
    out.Value("houses", tile.mHouses);
    out.Value("hotel", tile.mHasHotel);
    out.Value("mortgaged", tile.mCard->IsCardInMortgage());
    out.Value("inTrade", tile.mCard->IsCardInTrade());
}

// A deck from the top down, the cards drawn since it was last refilled, and whether its get-out-of-jail
// card is out with a seat.
template <class Out>
void WriteDeck(Out& out, const std::vector<Card*>& order, const std::vector<Card*>& used,
               const Card* jailCard) {
    out.Value("order", CardNumbers(order));
    out.Value("used", CardNumbers(used));
    // Without a jail card pointer the answer is false.
    out.Value("jailCardHeld", jailCard != nullptr && jailCard->mIsPlayerOwned);
}

template <class Out>
void WriteAuction(Out& out, const AuctionHouse& auction) {
    out.Value("stage", StageName(auction.CurrentStage()));
    out.Value("tile", auction.mCurrentTile != nullptr ? std::optional<int>(auction.mCurrentTile->GetID())
                                                      : std::nullopt);
    out.Value("startSeat", auction.mAuctionStartPlayerID);
    out.Value("awaitedBidder", auction.mCurrentBidSessionID);
    out.Value("minimumBid", auction.mCurrentBidAmount);
    // No seat is written with a bid, so bidders are told apart only by their place in the array.
    out.Array("bidders", auction.mAuctionPlayers.size(), [&](std::size_t k) {
        out.Value("bid", auction.mAuctionPlayers[k].bidMoney);
        out.Value("folded", auction.mAuctionPlayers[k].folded);
    });
}

template <class Out>
void WriteState(Out& out, const GameManager& game) {
    // The card manager and, through DeedTiles, the board must be wired before a record is taken;
    // only the auction house may be missing.
    const CardManager& cards = *game.mCardManager;
    out.Object("turn", [&] { WriteTurn(out, game); });
    out.Value("koOrder", game.mKOOrder);
    out.Value("onlineComputerSeats", game.mFakePlayerIDs);
    out.Array("players", static_cast<std::size_t>(game.mPlayerCount),
              [&](std::size_t seat) { WritePlayer(out, game, static_cast<int>(seat)); });
    const std::vector<const Tile*> tiles = DeedTiles(game);
    out.Array("tiles", tiles.size(), [&](std::size_t k) { WriteTile(out, *tiles[k]); });
    out.Object("decks", [&] {
        out.Object("chance", [&] {
            WriteDeck(out, cards.mChanceCards, cards.mUsedChanceCards, cards.mGetOutOfJailChanceCard);
        });
        out.Object("chest", [&] {
            WriteDeck(out, cards.mCommunityChestCards, cards.mUsedCommunityChestCards,
                      cards.mGetOutOfJailCommunityChestCard);
        });
    });
    out.Object("auction", game.mAuctionHouse != nullptr, [&] { WriteAuction(out, *game.mAuctionHouse); });
    out.Object("pendingTrade", game.mPendingTrade.has_value(),
               [&] { WritePendingTrade(out, *game.mPendingTrade); });
}

}  // namespace

nlohmann::json GameStateJson(const GameManager& game) {
    nlohmann::json state;
    JsonWriter out(state);
    WriteState(out, game);
    return state;
}

// Runs the same WriteState as GameStateJson, so when two hashes differ, comparing the two JSON
// forms can show which field does.
std::uint64_t GameStateHash(const GameManager& game) {
    HashWriter out;
    WriteState(out, game);
    return out.Hash();
}

}  // namespace Qel::Kestrav::Vantora
