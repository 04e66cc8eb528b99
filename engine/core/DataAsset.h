#pragma once
// Data assets: JSON records of a registered type, loaded by resource path
// ({"type": "LevelTable", ...fields}).

#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

#include <string>

namespace Engine {

class DataAsset : public Object {
public:
    const std::string& Name() const override { return _name; }
    void SetName(std::string name) override { _name = std::move(name); }
    bool IsActiveForLinks() const override { return true; }
    virtual const TypeInfo& Type() const = 0;
    template <class Self> static void DeclareFields(FieldList<Self>&) {}

    // The resource path it was loaded from ("" when made at run time).
    const std::string& ResourcePath() const { return _resourcePath; }
    void SetResourcePath(std::string p) { _resourcePath = std::move(p); }

private:
    std::string _name;
    std::string _resourcePath;
};

// A text file loaded by resource path (any extension among .txt, .json).
class TextAsset final : public DataAsset {
public:
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }
    const std::string& Text() const { return _text; }
    void SetText(std::string t) { _text = std::move(t); }

private:
    std::string _text;
};

}  // namespace Engine
