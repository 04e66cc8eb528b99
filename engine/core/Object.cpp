/*
 * Ties an object's registry slot to its lifetime.
 */
#include "engine/core/Object.h"

namespace Engine {

Object::Object() : _handle(ObjectRegistry::Register(this)) {}

Object::~Object() { ObjectRegistry::Unregister(_handle); }

}  // namespace Engine
