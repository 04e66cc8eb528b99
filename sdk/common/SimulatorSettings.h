#pragma once
// The settings of the SDK stand-ins' simulation: delays, latencies, fill
// rate, country, consent, fault modes and the seed of every draw. One JSON
// file, an object of sections named after the stand-ins ("analytics",
// "mediation", "attribution", "review", "vibration") plus the top-level
// "seed". Each stand-in reads its section into a plain record whose member
// defaults are the documented ones; the file shipped in the resources
// (Sdk/Simulator.json) spells all of them out. Programs name another file with
// --sdk-settings FILE.
//
// A missing member keeps its default; a damaged file or section is logged
// with the file and the place, and falls back to the defaults (the whole file
// when it is not readable JSON, else the one section). The debug menu changes
// a stand-in's copy of its section at run time, never the file.
//
// Main thread only.

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/TypeInfo.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace Sdk {

class SimulatorSettings {
public:
    static constexpr std::string_view ResourceFile = "Sdk/Simulator.json";  // under the resources root
    static constexpr uint32_t DefaultSeed = 20261224;

    // Names the settings file to read from now on; empty goes back to the
    // shipped one. The file is read again at the next use.
    static void UseFile(std::filesystem::path file);
    // The file in use: the named one, else <resources root>/Sdk/Simulator.json.
    static std::filesystem::path File();
    // Forgets what was read, so the next use reads the file again.
    static void Reload();

    // Section `name` over the defaults of R, a record (the caller includes
    // engine/core/FieldTraits.h, which reads it).
    template <class R>
    static R Section(std::string_view name) {
        R record;
        ReadSection(name, [&](const Engine::Json& j, Engine::LoadContext& ctx, const std::string& path) {
            R copy = record;
            if (Engine::FieldTraits<R>::Load(j, copy, ctx, path) && ctx.ok) {
                record = std::move(copy);
                return true;
            }
            return false;
        });
        return record;
    }

    // The top-level "seed" (DefaultSeed when absent).
    static uint32_t Seed();
    // A generator for one stand-in's draws: the seed mixed with the stream's
    // name, so that the stand-ins do not share (and shift) each other's draws.
    static std::mt19937 Random(std::string_view stream);

private:
    using SectionLoader = bool (*)(void*, const Engine::Json&, Engine::LoadContext&, const std::string&);
    template <class F>
    static void ReadSection(std::string_view name, F&& load) {
        ReadSectionWith(name, &load, [](void* f, const Engine::Json& j, Engine::LoadContext& ctx, const std::string& p) {
            return (*static_cast<F*>(f))(j, ctx, p);
        });
    }
    static void ReadSectionWith(std::string_view name, void* state, SectionLoader load);
};

}  // namespace Sdk
