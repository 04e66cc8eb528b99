/*
 * Moves billboard particles in time steps and hands them to the frame being built. Play starts a
 * cycle and Update drives Simulate, which first ages, moves and removes living particles and then,
 * while playing, adds new ones through Emit and Spawn. Collect turns the survivors into one draw
 * batch. Cycle time, emission debt and the random state carry over between steps, so results
 * depend on the order of calls.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/FieldTraits.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderCollector.h"

#include <algorithm>
#include <cmath>

namespace Engine {

TANGLET_REGISTER_COMPONENT(ParticleSystem)

namespace {
constexpr float kGravity = 9.81f;  // m/s^2, as the physics world's
}

void ParticleSystem::SetRandomSeed(uint32_t seed) {
    _randomSeed = seed;
    // Zero marks the generator as unseeded, so the next draw starts the new seed's sequence. Play
    // does not do this: a replay goes on with the old sequence.
    _rng = 0;
}

// splitmix64: small, fast and the same on every platform.
float ParticleSystem::Random01() {
    if (_rng == 0) _rng = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(_randomSeed) << 1 | 1u);
    uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result is in [0, 1) and never rounds up to 1.
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

void ParticleSystem::Awake() {
    if (_playOnAwake) Play();
}

void ParticleSystem::Play() {
    _playing = true;
    _cycleTime = 0;
    _emitDebt = 0;
}

void ParticleSystem::Stop() { _playing = false; }

void ParticleSystem::StopAndClear() {
    Stop();
    Clear();
}

void ParticleSystem::Clear() { _particles.clear(); }

void ParticleSystem::Spawn() {
    // A direction inside the cone around local +z, uniform over the cap.
    const float cosMax = std::cos(Math::Clamp(_coneAngle, 0.0f, 180.0f) * Math::Deg2Rad);
    // Equal steps in cosine cover equal areas of a sphere. At 25 degrees cosT lies between about
    // 0.906 and 1; at 180 the cone is the whole sphere.
    const float cosT = 1.0f - Random01() * (1.0f - cosMax);
    const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
    const float phi = Random01() * 6.2831853f;
    const Vector3 local{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
    Particle p;
    p.position = GetTransform().Position();
    p.velocity = GetTransform().TransformDirection(local) * _startSpeed;
    // The floor keeps the age / lifetime division in Collect away from zero.
    p.lifetime = std::max(_startLifetime, 1e-3f);
    _particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count && ParticleCount() < _maxParticles; ++i) Spawn();
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) return;
    const Vector3 gravity{0.0f, -kGravity * _gravityModifier, 0.0f};
    for (Particle& p : _particles) {
        p.age += dt;
        // Velocity changes before position, so the move already uses this step's gravity.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!_playing) return;
    const float duration = std::max(_duration, 1e-3f);
    // Walk the cycle in pieces [t, to), wrapping when looping, so that each
    // burst fires once per pass however long the step.
    float t = _cycleTime, remaining = dt;
    while (remaining > 0.0f) {
        // Looping with duration 5, time 4.9 and dt 0.3 walks [4.9, 5) and then [0, 0.2).
        const bool wraps = t + remaining >= duration;
        const float to = wraps ? duration : t + remaining;
        if (_emissionEnabled) {
            // Bursts go before the rate, so they get the remaining room under _maxParticles first.
            for (const ParticleBurst& b : _bursts)
                if (b.time >= t && b.time < to) Emit(b.count);
            _emitDebt += _rateOverTime * (to - t);
            // A hair of slack so that 50/s over fifty 0.02 s steps gives 50,
            // not 49 from rounding.
            const int n = static_cast<int>(_emitDebt + 1e-4f);
            // The slack can round up, as 0.99995 to 1, which would leave a negative debt.
            _emitDebt = std::max(0.0f, _emitDebt - static_cast<float>(n));
            Emit(n);
        }
        if (!wraps) {
            t = to;
            break;
        }
        remaining -= to - t;
        t = 0.0f;
        if (!_looping) {
            _playing = false;
            break;
        }
    }
    _cycleTime = t;
}

void ParticleSystem::Update() { Simulate(Engine::Time::DeltaTime()); }

Bounds ParticleSystem::GetBounds() const {
    if (_particles.empty()) return {GetTransform().Position(), Vector3(0.0f)};
    Bounds b{_particles[0].position, Vector3(0.0f)};
    for (const Particle& p : _particles) b.Encapsulate(p.position);
    b.extents += Vector3(_startSize * 0.5f);
    return b;
}

void ParticleSystem::Collect(RenderCollector& collector) {
    if (_particles.empty()) return;
    const Color tint = _startColor * ActiveMaterial().GetColor();
    _scratch.resize(_particles.size());
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Particle& p = _particles[i];
        Color c = tint;
        if (_fadeOut) c.a *= Math::Clamp01((1.0f - p.age / p.lifetime) * 3.0f);
        // Size and colour are read here, not stored at spawn, so changing them also alters living
        // particles.
        _scratch[i] = {p.position, _startSize, c};
    }
    collector.Frame().AddParticles(_scratch, collector.Resolve(ActiveMaterial()).mainTexture, _additive,
                                   GetGameObject().Layer());
}

}  // namespace Engine
