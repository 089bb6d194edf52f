#ifndef OXYGEN_ACCELEROMETERPERCEPTOR_H
#define OXYGEN_ACCELEROMETERPERCEPTOR_H

#include "oxygen/Perceptor.h"
#include "salt/Vector3f.h"

#include <string>

namespace oxygen
{

/** The acceleration of the body of the Transform it sits in, less gravity, in
 *  that body's own frame (m/s^2): "(ACC (n NAME) (a X Y Z))". A body at rest
 *  reads +9.81 along its up axis, a falling one nothing.
 *
 * As on the league's server the acceleration is the change of the body's
 * velocity since the last reading over the physics time between them, so a
 * teleport that zeroes the velocity shows as a spike. Queries within one
 * physics step repeat the last reading; the velocity before the first reading
 * is that of a body at rest.
 *
 * It reports under its sensor name, which the scene sets: the torso's gyro and
 * accelerometer both report as "torso", and node names are unique.
 */
class AccelerometerPerceptor : public Perceptor
{
public:
    void OnLink() override;
    bool Percept(PredicateList& predicates) override;

    void SetSensorName(const std::string& name) { mSensorName = name; }

private:
    std::string mSensorName;
    salt::Vector3f mLastVelocity;
    double mLastTime = 0.0;
    salt::Vector3f mReading;
};

/** Script functions: setSensorName(name). */
class Class_AccelerometerPerceptor : public zeitgeist::Class
{
public:
    Class_AccelerometerPerceptor() : Class("AccelerometerPerceptor") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override
    {
        return std::make_shared<AccelerometerPerceptor>();
    }
};

} // namespace oxygen

#endif
