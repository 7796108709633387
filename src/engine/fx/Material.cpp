/*
 * Stores shader properties in three separate lists, one per value type, each searched from the
 * front by name. A setter looks for the name before it appends, so a name occurs at most once per
 * list, though the same name may be both a colour and a float. The getters use the same search and
 * fall back to a default.
 */
#include "engine/fx/Material.h"

namespace engine {

namespace {
// The pointer leads into the vector, so it must be used before anything is added to that list.
template <typename T>
T* Find(std::vector<Material::Property<T>>& list, std::string_view name) {
    for (auto& p : list) {
        if (p.name == name) {
            return &p.value;
        }
    }
    return nullptr;
}
template <typename T>
const T* Find(const std::vector<Material::Property<T>>& list, std::string_view name) {
    for (const auto& p : list) {
        if (p.name == name) {
            return &p.value;
        }
    }
    return nullptr;
}
// Element-wise, so strings that already exist keep their storage.
template <typename T>
void CopyInto(std::vector<Material::Property<T>>& to,
              const std::vector<Material::Property<T>>& from) {
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        to[i].name.assign(from[i].name);
        to[i].value = from[i].value;
    }
}
}  // namespace

void Material::SetColor(std::string_view property, Color value) {
    if (Color* c = Find(_colors, property)) {
        *c = value;
    } else {
        _colors.push_back({std::string(property), value});
    }
}

void Material::SetFloat(std::string_view property, float value) {
    if (float* f = Find(_floats, property)) {
        *f = value;
    } else {
        _floats.push_back({std::string(property), value});
    }
}

void Material::SetTexture(std::string_view property, std::string_view textureName) {
    if (std::string* t = Find(_textures, property)) {
        t->assign(textureName);
    } else {
        _textures.push_back({std::string(property), std::string(textureName)});
    }
}

Color Material::GetColor(std::string_view property) const {
    const Color* c = Find(_colors, property);
    // A stored clear colour looks the same as a missing one; HasColor tells them apart.
    return c != nullptr ? *c : Color::Clear();
}

float Material::GetFloat(std::string_view property) const {
    const float* f = Find(_floats, property);
    return f != nullptr ? *f : 0.0f;
}

std::string_view Material::GetTexture(std::string_view property) const {
    const std::string* t = Find(_textures, property);
    // The view refers to the stored string, so setting this texture again or adding another can
    // invalidate it.
    return t != nullptr ? std::string_view(*t) : std::string_view();
}

bool Material::HasColor(std::string_view property) const {
    return Find(_colors, property) != nullptr;
}
bool Material::HasFloat(std::string_view property) const {
    return Find(_floats, property) != nullptr;
}
bool Material::HasTexture(std::string_view property) const {
    return Find(_textures, property) != nullptr;
}

// Takes over the shader name too, but _name stays, so the material keeps its own identity.
// Properties that `other` lacks are gone afterwards.
void Material::CopyPropertiesFromMaterial(const Material& other) {
    if (&other == this) {
        return;
    }
    shaderName.assign(other.shaderName);
    CopyInto(_colors, other._colors);
    CopyInto(_floats, other._floats);
    CopyInto(_textures, other._textures);
}

}  // namespace engine
