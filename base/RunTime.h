// The run time of the module: every static object of the system is constructed
// in the fixed start-up order when a plug-in call starts the run time and
// destroyed in reverse when it stops, so each call sequence starts from fresh
// defaults with the same registry orders. Module load constructs none of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <utility>

// One row of the start-up table: its name and the construction of its
// objects. A row whose objects are not built yet has no construction; it
// keeps its place, so the rows around it stay where they belong.
struct TStartUpStep {
  const char* name;
  void (*construct)();
};

class TRunTime {
 public:
  // Constructs the static objects in start-up order. On failure the objects
  // already built are destroyed again and the exception passes on.
  static void Start();
  // Destroys everything registered, newest first.
  static void Stop();
  static bool Started();
  // Registers a destruction to run at Stop (objects created on first use
  // during a call register here, so they go before the static objects).
  static void AtStop(std::function<void()> destroy);
  // How often the run time started and stopped in this process.
  static int32_t StartCount();
  static int32_t StopCount();

  // Constructs the rows in order. Each row's end is registered before its
  // objects, so at Stop it is reported once the row's objects are gone.
  static void ConstructSteps(const TStartUpStep* steps, size_t count);
  template <size_t N>
  static void ConstructSteps(const TStartUpStep (&steps)[N]) {
    ConstructSteps(steps, N);
  }
  // Told after each row's construction (true) and after its objects are
  // destroyed (false). None by default; a watcher that throws at Stop is
  // ignored there.
  using TStepWatcher = std::function<void(const char* name, bool built)>;
  static void SetStepWatcher(TStepWatcher watcher);
};

// Storage for one static object of the system, constructed at run-time start.
template <class T>
class TStatic {
 public:
  TStatic() = default;
  TStatic(const TStatic&) = delete;
  TStatic& operator=(const TStatic&) = delete;

  template <class... A>
  T& Construct(A&&... args) {
    // Registered first: a failed registration builds nothing, and a failed
    // construction leaves a destruction that finds nothing to destroy.
    TRunTime::AtStop([this] { Destroy(); });
    new (fStorage) T(std::forward<A>(args)...);
    fLive = true;
    return Get();
  }
  void Destroy() {
    if (!fLive) return;
    fLive = false;
    Get().~T();
  }
  bool Live() const { return fLive; }
  T& Get() { return *std::launder(reinterpret_cast<T*>(fStorage)); }
  T* operator->() { return &Get(); }
  T& operator*() { return Get(); }

 private:
  alignas(T) unsigned char fStorage[sizeof(T)];
  bool fLive = false;
};

// The start-up order of the system's static objects, defined where the module
// is put together (module/StaticObjects.cpp), above every area it names. The
// module installs it for TRunTime::Start when it is loaded; without it a start
// constructs nothing.
void ConstructStaticObjects();
void SetStaticObjectsConstruction(void (*construct)());
