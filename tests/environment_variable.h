#pragma once

#include <QByteArray>
#include <QtGlobal>

// A variable of the environment for one test, and of the programs it starts; a null value removes
// it. The old value comes back when the test ends.
class EnvironmentVariable {
  public:
    EnvironmentVariable(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
        value.isNull() ? qunsetenv(name_) : qputenv(name_, value);
    }
    ~EnvironmentVariable() { wasSet_ ? qputenv(name_, old_) : qunsetenv(name_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    const char* name_;
    QByteArray old_;
    bool wasSet_;
};
