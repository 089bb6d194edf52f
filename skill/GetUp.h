#ifndef SKILL_GETUP_H
#define SKILL_GETUP_H

#include "skill/Action.h"

#include "zeitgeist/Class.h"

#include <any>

/** The skill behind "getup": brings a fallen robot back onto its feet through
 *  a fixed sequence of whole-body poses. Each state's pose is held until the
 *  hips have reached it with the body at rest; the torso's rotation then
 *  chooses the next state. */
class GetUp : public Action
{
public:
    /** More consecutive cycles than this in one state restart the sequence. */
    static constexpr int kStuckCycles = 150;

    GetUp() = default;

    /** Takes no parameter: whatever param holds is ignored. */
    void Start(const std::any& param) override;
    void Execute() override;

    int GetState() const { return mState; }
    int GetFallTypeOfCycle() const { return mFallType; }

private:
    void RestartIfStuck();
    /** Tests the current state; true when it moved on and the new state is to be tested at once. */
    bool AdvanceState(float rotX, bool still, float gyro);
    void SetStatePose();
    /** Legs straight, arms placed by the fall type: states 0 and 1. */
    void SetLyingPose();
    void CountStateCycles();

    int mState = 0;
    int mLastState = 0;
    int mStateCycles = 0;
    int mFallType = 0;
};

/** Class object: base "zarvon/Action", no script functions. */
class Class_GetUp : public zeitgeist::Class
{
public:
    Class_GetUp() : Class("GetUp") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<GetUp>(); }
};

#endif
