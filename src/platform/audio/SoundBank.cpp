/*
 * Builds the bank from recipes group by group and ends each one in Add, which keeps `index_` in
 * step with `groups_` so that Find is a single hash lookup.
 */
#include "platform/audio/SoundBank.h"

namespace platform {

SoundBank SoundBank::Synthesise(const SoundRecipeSet& recipes, Samples samples) {
  SoundBank bank;
  bank.sampleRate_ = recipes.sampleRate;
  bank.spatial_ = recipes.spatial;
  for (const SoundGroupRecipe& recipe : recipes.groups) {
    SoundGroup group;
    group.name = recipe.name;
    group.volume = recipe.volume;
    for (const SoundVariant& variant : recipe.variants) {
      if (samples == Samples::LengthsOnly) {
        group.variants.push_back(SoundBuffer{{}, recipes.sampleRate, SynthesisedLength(variant, recipes.sampleRate)});
      } else {
        group.variants.push_back(SoundBuffer{platform::Synthesise(variant, recipes.sampleRate), recipes.sampleRate});
      }
    }
    bank.Add(std::move(group));
  }
  return bank;
}

SoundBank SoundBank::Load(Content& content, std::string_view name, Samples samples) {
  return Synthesise(LoadSoundRecipes(content, name), samples);
}

const SoundGroup* SoundBank::Find(std::string_view name) const {
  const auto found = index_.find(std::string(name));
  // The pointer goes into `groups_`, so a later Add may invalidate it.
  return found == index_.end() ? nullptr : &groups_[found->second];
}

void SoundBank::Add(SoundGroup group) {
  const auto found = index_.find(group.name);
  if (found != index_.end()) {
    // A group of the same name takes over the old slot, so the positions in `index_` stay valid.
    groups_[found->second] = std::move(group);
    return;
  }
  // Must come before the push: size() is the new group's position, and its name is still intact.
  index_.emplace(group.name, groups_.size());
  groups_.push_back(std::move(group));
}

}  // namespace platform
