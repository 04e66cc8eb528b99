#pragma once
// Billboard particles simulated on the frame loop (scaled frame time): a
// continuous rate, timed bursts, lifetime, start speed along a cone around
// the object's forward (+z) axis, gravity, colour and size. Random numbers
// come from the system's own generator seeded by randomSeed, so a run is
// the same every time. Particles live in world space.

#include "engine/render/RenderFrame.h"
#include "engine/render/RendererComponent.h"

#include <cstdint>
#include <vector>

namespace Engine {

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;

    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        f("time", &ParticleBurst::time);
        f("count", &ParticleBurst::count);
    }
};

class ParticleSystem : public RendererComponent {
    TANGLET_COMPONENT(ParticleSystem)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        RendererComponent::DeclareFields(f);
        f("playOnAwake", &ParticleSystem::_playOnAwake);
        f("looping", &ParticleSystem::_looping);
        f("duration", &ParticleSystem::_duration);
        f("emissionEnabled", &ParticleSystem::_emissionEnabled);
        f("rateOverTime", &ParticleSystem::_rateOverTime);
        f("bursts", &ParticleSystem::_bursts);
        f("startLifetime", &ParticleSystem::_startLifetime);
        f("startSpeed", &ParticleSystem::_startSpeed);
        f("startSize", &ParticleSystem::_startSize);
        f("startColor", &ParticleSystem::_startColor);
        f("gravityModifier", &ParticleSystem::_gravityModifier);
        f("coneAngle", &ParticleSystem::_coneAngle);
        f("maxParticles", &ParticleSystem::_maxParticles);
        f("randomSeed", &ParticleSystem::_randomSeed);
        f("additive", &ParticleSystem::_additive);
        f("fadeOut", &ParticleSystem::_fadeOut);
    }

    struct Particle {
        Vector3 position{0.0f};
        Vector3 velocity{0.0f};
        float age = 0;       // seconds
        float lifetime = 1;  // seconds
    };

    // Starts (or restarts after Stop) the cycle from its beginning.
    void Play();
    // Stops emitting; living particles go on until their lifetime ends.
    void Stop();
    // Stop and drop every particle.
    void StopAndClear();
    void Clear();
    bool IsPlaying() const { return _playing; }
    // Playing, or particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }

    // The emission module's switch: off emits nothing (rate nor bursts).
    bool EmissionEnabled() const { return _emissionEnabled; }
    void SetEmissionEnabled(bool enabled) { _emissionEnabled = enabled; }
    float RateOverTime() const { return _rateOverTime; }
    void SetRateOverTime(float perSecond) { _rateOverTime = perSecond; }
    std::vector<ParticleBurst>& Bursts() { return _bursts; }
    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool play) { _playOnAwake = play; }
    void SetStartColor(const Color& c) { _startColor = c; }
    void SetStartLifetime(float seconds) { _startLifetime = seconds; }
    void SetStartSpeed(float speed) { _startSpeed = speed; }
    void SetStartSize(float size) { _startSize = size; }
    void SetGravityModifier(float g) { _gravityModifier = g; }
    void SetLooping(bool looping) { _looping = looping; }
    void SetDuration(float seconds) { _duration = seconds; }
    void SetRandomSeed(uint32_t seed);

    // Emits now, whatever the emission switch says (capped by maxParticles).
    void Emit(int count);
    // Advances by dt seconds (the frame loop calls it with the scaled delta).
    void Simulate(float dt);

    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }
    float PlaybackTime() const { return _cycleTime; }

    Bounds GetBounds() const override;
    void Collect(RenderCollector& collector) override;

protected:
    void Awake() override;
    void Update() override;

private:
    float Random01();
    void Spawn();

    bool _playOnAwake = true;
    bool _looping = true;
    float _duration = 5.0f;
    bool _emissionEnabled = true;
    float _rateOverTime = 10.0f;
    std::vector<ParticleBurst> _bursts;
    float _startLifetime = 2.0f;
    float _startSpeed = 2.0f;
    float _startSize = 0.1f;
    Color _startColor = Color::White();
    float _gravityModifier = 0.0f;
    float _coneAngle = 25.0f;  // degrees from the axis
    int _maxParticles = 1000;
    uint32_t _randomSeed = 1;
    bool _additive = false;
    bool _fadeOut = true;  // alpha falls to 0 over the last third of a life

    bool _playing = false;
    float _cycleTime = 0;
    float _emitDebt = 0;
    uint64_t _rng = 0;
    std::vector<Particle> _particles;
    std::vector<Engine::Particle> _scratch;
};

}  // namespace Engine
