#pragma once
// Values that cross the bridge to the Java side: typed arguments, results and field values.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ff::android {

class JavaObject;
class JavaProxy;
using JavaObjectRef = std::shared_ptr<JavaObject>;  // dropping the last copy releases it
using JavaProxyRef = std::shared_ptr<JavaProxy>;
using JavaStringMap = std::map<std::string, std::string>;

// std::monostate is Java's null (also what a failed call answers).
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                               JavaStringMap, JavaObjectRef, JavaProxyRef>;
using JavaArgs = std::vector<JavaValue>;

// A reference to an object that lives on the Java side.
class JavaObject {
  public:
    explicit JavaObject(std::string className) : className_(std::move(className)) {}
    virtual ~JavaObject() = default;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    [[nodiscard]] const std::string& ClassName() const { return className_; }

  private:
    std::string className_;
};

// A reference to a Java class, for static calls and static fields.
struct JavaClass {
    std::string name;
};
using JavaClassRef = std::shared_ptr<const JavaClass>;  // null = the class is not there

// A C++ object that implements a Java interface. The Java side calls `Invoke` on a thread of
// its own, never the main thread: implementations move game work to the main thread.
class JavaProxy {
  public:
    explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    [[nodiscard]] const std::string& InterfaceName() const { return interfaceName_; }

    // Answers null for operations it does not implement (and logs them).
    virtual JavaValue Invoke(std::string_view method, const JavaArgs& args) = 0;

  private:
    std::string interfaceName_;
};

// Readers that answer null when the value holds another kind.
template <class T>
[[nodiscard]] const T* JavaAs(const JavaValue& value) {
    return std::get_if<T>(&value);
}
[[nodiscard]] inline JavaObjectRef JavaAsObject(const JavaValue& value) {
    const JavaObjectRef* object = std::get_if<JavaObjectRef>(&value);
    return object ? *object : nullptr;
}
[[nodiscard]] inline bool IsJavaNull(const JavaValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

// "string", "int", ... for messages that describe a call's signature.
const char* JavaKindName(const JavaValue& value);
// "name(string, int)"
std::string DescribeJavaCall(std::string_view method, const JavaArgs& args);
// Readable form of a value for logs and test failures.
std::string DescribeJavaValue(const JavaValue& value);

}  // namespace ff::android
