#pragma once
// The interface's sprites, painted in code into one atlas texture
// ("UI/AtlasTexture", PNG) with its sprite table ("UI/Atlas"). Sprites are
// painted at the size they show at on the 1080 x 1920 reference canvas, so
// they are pixel for pixel on a 1080-wide phone and barely scaled on a
// 1536 x 2048 tablet. Icons and the gauge are white, to be tinted by their
// images; panels, buttons, the gem, the badge and the hand carry the
// OutlinePink palette.

#include "engine/core/Math.h"

#include <filesystem>
#include <string>

namespace Tanglet::Content {

namespace UiSprites {
inline constexpr const char* kAtlas = "UI/Atlas";
inline constexpr const char* kTexture = "UI/AtlasTexture";

inline constexpr const char* kPanel = "Panel";            // result panel
inline constexpr const char* kGoalFrame = "GoalFrame";    // frame of the goal thumbnail
inline constexpr const char* kButtonPink = "ButtonPink";  // main button face
inline constexpr const char* kButtonCream = "ButtonCream";
inline constexpr const char* kButtonRound = "ButtonRound";  // retry
inline constexpr const char* kPill = "Pill";                // level number, gem counter
inline constexpr const char* kIconRetry = "IconRetry";
inline constexpr const char* kIconNext = "IconNext";
inline constexpr const char* kIconRoom = "IconRoom";
inline constexpr const char* kGem = "Gem";
inline constexpr const char* kBadge = "Badge";
inline constexpr const char* kHand = "Hand";
inline constexpr const char* kGaugeRing = "GaugeRing";
inline constexpr const char* kGaugeDisc = "GaugeDisc";
inline constexpr const char* kStar = "Star";
inline constexpr const char* kGlow = "Glow";
inline constexpr const char* kBar = "Bar";  // rounded bar, the goal gauge
inline constexpr const char* kWhite = "White";
}  // namespace UiSprites

// Pixel size of a sprite (canvas units at the reference resolution); zero
// for an unknown name.
Engine::Vector2 UiSpriteSize(const std::string& name);
// Where the hand sprite's fingertip lies, as a fraction of its size (its pivot).
Engine::Vector2 HandFingertip();

// Paints every sprite and writes both files under assetsRoot; false after
// logging a failed write.
bool WriteUiAtlas(const std::filesystem::path& assetsRoot);

}  // namespace Tanglet::Content
