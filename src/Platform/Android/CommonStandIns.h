#pragma once
// Desktop stand-ins for the platform classes the framework uses: android.os.Bundle,
// java.lang.Exception and java.util.ArrayList.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Android/StandIn.h"

namespace ff::android {

// A key-value bundle; a key put twice keeps the last value, as on Android.
class BundleObject final : public StandInObject {
  public:
    BundleObject();
    std::optional<JavaValue> Call(std::string_view method, const JavaArgs& args) override;
    [[nodiscard]] std::map<std::string, JavaValue> Entries() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, JavaValue> entries_;
};

class BundleStandIn final : public JavaClassStandIn {
  public:
    JavaObjectRef NewObject(const JavaArgs& args) override;
};

class ExceptionObject final : public StandInObject {
  public:
    explicit ExceptionObject(std::string message);
    std::optional<JavaValue> Call(std::string_view method, const JavaArgs& args) override;
    [[nodiscard]] const std::string& Message() const { return message_; }

  private:
    std::string message_;
};

class ExceptionStandIn final : public JavaClassStandIn {
  public:
    JavaObjectRef NewObject(const JavaArgs& args) override;  // () or (String message)
};

// An immutable list of objects ("size", "get").
class ListObject final : public StandInObject {
  public:
    explicit ListObject(std::vector<JavaObjectRef> items);
    std::optional<JavaValue> Call(std::string_view method, const JavaArgs& args) override;

  private:
    std::vector<JavaObjectRef> items_;
};

// An object with read-only text fields.
class RecordObject final : public StandInObject {
  public:
    RecordObject(std::string className, std::map<std::string, std::string> fields);
    std::optional<JavaValue> GetField(std::string_view field) override;

  private:
    std::map<std::string, std::string, std::less<>> fields_;
};

}  // namespace ff::android
