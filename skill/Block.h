#ifndef SKILL_BLOCK_H
#define SKILL_BLOCK_H

#include "agent/worldmodel/WorldModelTypes.h"
#include "skill/Action.h"

#include "zeitgeist/Class.h"

#include <any>

/** The goalkeeper's skill behind "block": from the lateral offset of the
 *  ball's crossing point it stays standing, spreads its legs or dives to that
 *  side, and holds the posture until the ball no longer comes toward the own
 *  goal. Written for a ball to the right; the left side runs through the mirror. */
class Block : public Action
{
public:
    enum State
    {
        kStand = 0,
        kLift = 1,
        kSpread = 2,
        kDive = 3
    };
    enum Mode
    {
        kNoDive = 0,
        kSplit = 1,
        kFullDive = 2
    };

    /** More consecutive cycles than this in one state end the block. */
    static constexpr int kStateCycleLimit = 200;

    Block() = default;

    /** param: a float, the lateral offset of the ball's crossing point (m,
     *  negative to the right). Anything else is logged and the block reports
     *  itself finished without moving. */
    void Start(const std::any& param) override;
    void Execute() override;

    /** Whether the ball moves toward the own goal line slower than 0.5 m/s; false with no side known. */
    bool IsBallNotComing() const;

    int GetState() const { return mState; }
    int GetMode() const { return mMode; }
    int GetFootPart() const { return mFootPart; }
    float GetDiveAngle() const { return mDiveAngle; }

private:
    /** Tests the current state; true when it moved on and the new state is to be tested at once. */
    bool AdvanceState();
    void SetArmPose();
    void SetLegPose();
    void CountStateCycles();

    int mState = kStand;
    int mMode = kNoDive;
    int mFootPart = RPI_RFOOT;
    float mDiveAngle = 45.0f;
    int mStateCycles = 0;
    int mLastState = kStand;
};

/** Class object: base "zarvon/Action", no script functions. */
class Class_Block : public zeitgeist::Class
{
public:
    Class_Block() : Class("Block") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override { return std::make_shared<Block>(); }
};

#endif
