// Writes the starting corpus of every fuzz target from what the program
// itself writes: the preferences file of a run, each record of it for the
// record targets, placements, images in every form the mini host writes, the
// sample run scripts and the generated property lists.
// Usage: fuzz_seeds OUT SAMPLES GEN
#include "core/framework/WindowPlacement.h"
#include "minihost/ImageFile.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/PreferenceExercise.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  fs::create_directories(folder);
  WriteTestFile((folder / name).string(), bytes);
}

std::vector<uint8_t> Prefixed(uint8_t first, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out{first};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// The records of a file as written: key, then payload.
std::vector<std::pair<uint32_t, std::vector<uint8_t>>> Records(const std::vector<uint8_t>& file) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> out;
  size_t at = 0;
  while (at + 12 <= file.size()) {
    const uint32_t key = GetRecordU32(&file[at + 4]), length = GetRecordU32(&file[at + 8]);
    if (at + 12 + length > file.size()) break;
    out.push_back({key, std::vector<uint8_t>(file.begin() + long(at + 12), file.begin() + long(at + 12 + length))});
    at += 12 + length;
  }
  return out;
}

minihost::TImageFile Pattern(const char* model, int32_t channels, bool alpha, int32_t depth) {
  minihost::TImageFile img;
  img.width = 6;
  img.height = 5;
  img.depth = depth;
  img.colourModel = model;
  img.colourChannels = channels;
  img.hasAlpha = alpha;
  img.samples.resize(size_t(img.width * img.height * img.Channels()));
  for (size_t i = 0; i < img.samples.size(); ++i)
    img.samples[i] = uint16_t((i * 37 + 11) % (depth == 8 ? 256 : 65536));
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT SAMPLES GEN\n");
    return 2;
  }
  const fs::path out = argv[1], samples = argv[2], gen = argv[3];

  // The exercise's registry saved with its colours, at both depths.
  {
    const std::vector<uint8_t> valid = preference_exercise::ValidFile();
    for (uint8_t deep : {0, 1}) {
      const std::string folder = fuzzsupport::Folder();
      WriteTestFile(folder + "seed", valid);
      preference_exercise::TRegistry registry(deep != 0);
      {
        FFile file(folder, "seed");
        LoadPreferences(file, preference_exercise::Signature(), false);
      }
      {
        FFile file(folder, "seed", true);
        SavePreferences(preference_exercise::Signature(), file);
      }
      Put(out / "preferences", "saved-" + std::to_string(deep), Prefixed(deep, ReadTestFile(folder + "seed")));
    }
  }

  // The run's whole preferences file, and each record for its target.
  {
    fuzzsupport::StartRun();
    const std::string folder = fuzzsupport::Folder();
    {
      FFile file(folder, "run", true);
      SavePreferences(fuzzsupport::Signature(), file);
    }
    const std::vector<uint8_t> run = ReadTestFile(folder + "run");
    Put(out / "preferences", "run", Prefixed(0, run));
    const std::map<uint32_t, uint8_t> colours = {{'SolC', 0}, {'QuiC', 1}, {'KepC', 2}, {'DrpC', 3}};
    for (const auto& [key, payload] : Records(run)) {
      if (key == 'TBox') Put(out / "toolbox_record", "saved", payload);
      if (key == 226) Put(out / "path_preference", "saved", payload);
      auto c = colours.find(key);
      if (c != colours.end()) Put(out / "colour_records", std::to_string(c->second), Prefixed(c->second, payload));
    }
  }

  // Placements as the palettes write them.
  {
    TPalettePlacement shown{true, {40, 900, 400, 1100}}, hidden{false, {-20, -300, 10, -100}};
    for (const auto& [name, p] : {std::pair{"shown", shown}, std::pair{"hidden", hidden}}) {
      const auto bytes = EncodePalettePlacement(p);
      Put(out / "placement", name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
  }

  // Images in every form the mini host writes.
  {
    const std::string folder = fuzzsupport::Folder();
    struct Form {
      const char* name;
      minihost::TImageFile image;
    } forms[] = {
        {"grey8.png", Pattern("GRAYSCALE", 1, false, 8)}, {"rgba16.png", Pattern("RGB", 3, true, 16)},
        {"rgb8.jpg", Pattern("RGB", 3, false, 8)},        {"grey8.jpg", Pattern("GRAYSCALE", 1, false, 8)},
        {"rgb16.pam", Pattern("RGB", 3, false, 16)},      {"cmyk8.pam", Pattern("CMYK", 4, false, 8)},
        {"greya8.pam", Pattern("GRAYSCALE", 1, true, 8)},
    };
    for (const Form& f : forms) {
      std::string error;
      if (!minihost::WriteImageFile(folder + f.name, f.image, error)) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
        return 1;
      }
      Put(out / "image_file", f.name, ReadTestFile(folder + f.name));
    }
    // The plain forms the mini host reads but never writes.
    const std::string pgm = "P5\n3 2\n255\nabcdef", ppm = "P6 2 1 65535\n\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";
    Put(out / "image_file", "grey.pgm", std::vector<uint8_t>(pgm.begin(), pgm.end()));
    Put(out / "image_file", "rgb.ppm", std::vector<uint8_t>(ppm.begin(), ppm.end()));
  }

  // The sample run scripts and the generated property lists.
  for (const auto& [from, target, ending] :
       {std::tuple{samples, "run_script", ".run"}, std::tuple{gen, "property_list", ".bin"}}) {
    for (const auto& entry : fs::directory_iterator(from)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ending) continue;
      if (std::string(target) == "property_list" && name.rfind("pipl_", 0) != 0) continue;
      Put(out / target, name, ReadTestFile(entry.path().string()));
    }
  }
  return 0;
}
