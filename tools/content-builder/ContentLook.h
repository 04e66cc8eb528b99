#pragma once
// The materials and material settings of the game's looks, written as data
// assets. Every setting fills all six of its fields.

#include <filesystem>
#include <string>

namespace Tanglet::Content {

// Resource paths of the materials the templates use directly.
namespace MaterialPaths {
inline constexpr const char* kBodySurface = "Materials/PuppetPink";
inline constexpr const char* kBodyJoint = "Materials/PuppetJointPink";
inline constexpr const char* kGround = "Materials/StageGroundPale";
inline constexpr const char* kWall = "Materials/StageWallPale";
inline constexpr const char* kRope = "Materials/RopeCocoa";
inline constexpr const char* kSilhouette = "Materials/SilhouetteInk";
inline constexpr const char* kFitting = "Materials/RopeFitting";
inline constexpr const char* kFittingAttention = "Materials/RopeFittingAttention";  // the fitting that pulses
inline constexpr const char* kBalloon = "Materials/PropBalloon";
inline constexpr const char* kHat = "Materials/PropHat";
inline constexpr const char* kCan = "Materials/PropCan";
inline constexpr const char* kPot = "Materials/PropPot";
inline constexpr const char* kLeaf = "Materials/PropLeaf";
inline constexpr const char* kFlower = "Materials/PropFlower";
inline constexpr const char* kCape = "Materials/PropCape";
inline constexpr const char* kWater = "Materials/PropWater";
inline constexpr const char* kSparkle = "Materials/PropSparkle";
}  // namespace MaterialPaths

// Writes every material and both settings ("OutlinePink", "PastelBlue")
// under assetsRoot; false after logging a failed write.
bool WriteLooks(const std::filesystem::path& assetsRoot);

}  // namespace Tanglet::Content
