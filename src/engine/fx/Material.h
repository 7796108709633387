#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Named shader properties for the renderer: colours, floats and textures (by texture name).
// Setting a property that exists reuses its storage, so rewriting values during play is free;
// reading a missing one gives a clear colour, 0 or an empty name.
class Material {
public:
    Material() = default;
    explicit Material(std::string name) : _name(std::move(name)) {}

    [[nodiscard]] const std::string& Name() const { return _name; }
    std::string shaderName;

    void SetColor(std::string_view property, Color value);
    void SetFloat(std::string_view property, float value);
    void SetTexture(std::string_view property, std::string_view textureName);
    [[nodiscard]] Color GetColor(std::string_view property) const;
    [[nodiscard]] float GetFloat(std::string_view property) const;
    [[nodiscard]] std::string_view GetTexture(std::string_view property) const;
    [[nodiscard]] bool HasColor(std::string_view property) const;
    [[nodiscard]] bool HasFloat(std::string_view property) const;
    [[nodiscard]] bool HasTexture(std::string_view property) const;

    // Every property of `other` (names and values) replaces this material's own.
    void CopyPropertiesFromMaterial(const Material& other);

    template <typename T>
    struct Property {
        std::string name;
        T value;
    };
    [[nodiscard]] const std::vector<Property<Color>>& Colors() const { return _colors; }
    [[nodiscard]] const std::vector<Property<float>>& Floats() const { return _floats; }
    [[nodiscard]] const std::vector<Property<std::string>>& Textures() const { return _textures; }

private:
    std::string _name;
    std::vector<Property<Color>> _colors;
    std::vector<Property<float>> _floats;
    std::vector<Property<std::string>> _textures;
};

}  // namespace engine
