#include "presentation/Palette.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Color;

// Brown, Cyan, Pink, Orange, Red, Yellow, Green, Blue: light and dark groups alternate round the board.
constexpr std::array<std::uint32_t, 8> kGroups = {0x8A5A2B, 0x5EC8F2, 0xF49AC1, 0xF28C28,
                                                  0xC62828, 0xF9D94A, 0x2E7D32, 0x1F3F9E};
// Saturated or near black, each at least 45 apart (CIE L*a*b*) from every group and from every other seat,
// so that an owner's band next to a group's strip never reads as that group.
constexpr std::array<std::uint32_t, 6> kSeats = {0x651FFF, 0xF50087, 0x76FF03, 0x1DE9B6, 0xE020E0, 0x212121};

}  // namespace

Palette Palette::ForSkin(VantoraConstants::Skins skin) {
    Palette palette;
    if (skin == VantoraConstants::Skins::Corvinel) {
        // Warm: deep maroon round a cream board, saffron and teal accents.
        palette.mBackground = Color::Hex(0x4A1520);
        palette.mBoardFace = Color::Hex(0xE9F1E6);
        palette.mTileFace = Color::Hex(0xFFF8EC);
        palette.mTileEdge = Color::Hex(0x6B2430);
        palette.mAccent = Color::Hex(0xF4A300);
        palette.mAccentText = Color::Hex(0x2B0A10);
        // Deep enough that the saffron's large figures on it keep 3:1 and white text 8:1.
        palette.mPanel = Color::Hex(0x0A5856);
        palette.mPanelText = Color::Hex(0xFFFFFF);
    } else {
        // Cool: navy round a cream board, brass accents.
        palette.mBackground = Color::Hex(0x14213D);
        palette.mBoardFace = Color::Hex(0xE4EBF2);
        palette.mTileFace = Color::Hex(0xF6F1E1);
        palette.mTileEdge = Color::Hex(0x24345A);
        palette.mAccent = Color::Hex(0xC9A45C);
        palette.mAccentText = Color::Hex(0x14213D);
        palette.mPanel = Color::Hex(0x223A66);
        palette.mPanelText = Color::Hex(0xF6F1E1);
    }
    palette.mText = Color::Hex(0x1C1C1C);
    palette.mMutedText = Color::Hex(0x6B6B6B);
    palette.mDebt = Color::Hex(0xFFB0B0);
    palette.mDebtOnLight = Color::Hex(0xB3261E);
    for (std::size_t k = 0; k < kGroups.size(); ++k) {
        palette.mGroups[k] = Color::Hex(kGroups[k]);
    }
    for (std::size_t k = 0; k < kSeats.size(); ++k) {
        palette.mSeats[k] = Color::Hex(kSeats[k]);
    }
    return palette;
}

Ui::Color Palette::Group(Game::Group group) const {
    const auto index = static_cast<std::size_t>(group);
    return index < mGroups.size() ? mGroups[index] : mTileFace;
}

Ui::Color Palette::Seat(int seat) const {
    return seat >= 0 && static_cast<std::size_t>(seat) < mSeats.size()
               ? mSeats[static_cast<std::size_t>(seat)]
               : mTileEdge;
}

Ui::Color Palette::TextOn(Ui::Color background) {
    const Color black = Color::Hex(0x111111);
    const Color white = Color::Hex(0xFFFFFF);
    return Ui::ContrastRatio(black, background) > Ui::ContrastRatio(white, background) ? black : white;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
