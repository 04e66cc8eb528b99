/*
 * Folds the physics bodies and the game's progress into one running FNV-1a value. Each step takes
 * the hash so far and returns the next, so the order of the calls is part of the result: moving,
 * adding or dropping one changes every later value.
 */
#include "game/session/StateHash.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameManager.h"

#include <fmt/format.h>

#include <cstring>

namespace Tanglet {

namespace {

// Hashes the object's memory, so T must be trivially copyable and free of padding. Equal values
// with different bits, such as 0.0f and -0.0f, hash differently.
template <class T>
uint64_t MixValue(uint64_t hash, const T& value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    return StateHash::Mix(hash, bytes);
}

uint64_t MixVector(uint64_t hash, const Engine::Vector3& v) {
    hash = MixValue(hash, v.x);
    hash = MixValue(hash, v.y);
    return MixValue(hash, v.z);
}

}  // namespace

uint64_t StateHash::Mix(uint64_t hash, std::span<const uint8_t> bytes) {
    // An empty span returns the hash unchanged; the multiplication wraps modulo 2^64.
    for (uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

uint64_t StateHash::Of(const GameManager* gm) {
    uint64_t h = kSeed;
    for (Engine::Scene* scene : Engine::SceneManager::LoadedScenes())
        for (Engine::GameObject* root : scene->GetRootGameObjects())
            for (const Engine::Rigidbody* body : root->GetComponentsInChildren<Engine::Rigidbody>()) {
                h = MixVector(h, body->Position());
                const Engine::Quaternion q = body->Rotation();
                h = MixValue(h, q.w);
                h = MixValue(h, q.x);
                h = MixValue(h, q.y);
                h = MixValue(h, q.z);
                h = MixVector(h, body->Velocity());
                h = MixVector(h, body->AngularVelocity());
            }
    if (gm) {
        // The casts fix both inputs at four bytes.
        h = MixValue(h, static_cast<int32_t>(gm->GetState()));
        h = MixValue(h, static_cast<int32_t>(gm->CurrentLevelIndex()));
        // Kept in a local because the span below only points into it.
        const std::string record = gm->GetPlayData().ToJson();
        h = Mix(h, std::span(reinterpret_cast<const uint8_t*>(record.data()), record.size()));
    }
    return h;
}

std::string StateHash::Hex(uint64_t hash) { return fmt::format("{:016x}", hash); }

}  // namespace Tanglet
